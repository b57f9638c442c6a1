/*
 * Builds the fixed table that ties each panel window to its layout file, its ordering numbers and
 * the function that puts its class on the layout's top node. Screen code can then walk the rows
 * and never name a panel class. The two order columns are independent of each other and of the row
 * order, so a change to one leaves the other alone.
 */
#include "screens/PanelTable.h"

#include "engine/Node.h"
#include "screens/panels/AchievementPanel.h"
#include "screens/panels/ContinuePanel.h"
#include "screens/panels/GameOverPanel.h"
#include "screens/panels/GameOverWatch.h"
#include "screens/panels/GradePanel.h"
#include "screens/panels/HomePanel.h"
#include "screens/panels/LevelSelectPanel.h"
#include "screens/panels/LoadPanel.h"
#include "screens/panels/LoadingPanel.h"
#include "screens/panels/MessageBox.h"
#include "screens/panels/PausePanel.h"
#include "screens/panels/PopPanel.h"
#include "screens/panels/PurchasePanel.h"
#include "screens/panels/StorePanel.h"
#include "screens/panels/WinLosePanel.h"
#include "tutorial/Course.h"

namespace {

// Gives each panel class a function of the same signature, so that a row can hold it as a plain
// function pointer. The returned pointer converts to GameShow*, which needs the full class
// definition; hence the include of every panel header above.
template <class T>
GameShow* Attach(eng::Node* top) {
    return top->AddComponent<T>();
}

}  // namespace

// The rows are built on the first call and live until the program ends, so callers may keep the
// reference. As an example of reading a row, Pause blocks play, closes after the ten panels
// numbered 0 to 9, is set up fourth (numbers start at 0) and waits for its first use to be built.
const std::array<PanelRow, 16>& PanelTable() {
    using W = EUIWindow;
    // Close order: the dialogs over a screen first, then the screens; the loading screen and
    // the tutorial overlay last. The message box is left open: only its own buttons close it.
    static const std::array<PanelRow, 16> rows = {{
        {W::Home, "layouts/panels/Home", true, 8, 1, false, Attach<HomePanel>},
        {W::Continue, "layouts/panels/Continue", true, 9, 2, false, Attach<ContinuePanel>},
        {W::GameOver, "layouts/panels/GameOver", true, 11, 4, false, Attach<GameOverPanel>},
        {W::Course, "layouts/panels/Course", true, 14, 0, true, Attach<Course>},
        {W::Pause, "layouts/panels/Pause", true, 10, 3, false, Attach<PausePanel>},
        {W::Store, "layouts/panels/Store", true, 12, 5, false, Attach<StorePanel>},
        {W::Load, "layouts/panels/Load", true, 13, -1, true, Attach<LoadPanel>},
        {W::Loading, "layouts/panels/Loading", false, 3, -1, false, Attach<LoadingPanel>},
        {W::LevelSelect, "layouts/panels/LevelSelect", true, 7, 10, false,
         Attach<LevelSelectPanel>},
        {W::WinLose, "layouts/panels/WinLose", true, 4, 12, false, Attach<WinLosePanel>},
        {W::Purchase, "layouts/panels/Purchase", true, 6, 13, false, Attach<PurchasePanel>},
        {W::Grade, "layouts/panels/Grade", true, 1, 6, false, Attach<GradePanel>},
        {W::Pop, "layouts/panels/Pop", true, 0, 7, false, Attach<PopPanel>},
        {W::Achievement, "layouts/panels/Achievement", true, 2, 8, false, Attach<AchievementPanel>},
        {W::MessageBox, "layouts/panels/MessageBox", true, -1, 11, false, Attach<MessageBox>},
        {W::GameOverWatch, "layouts/panels/GameOverWatch", true, 5, 9, false,
         Attach<GameOverWatch>},
    }};
    return rows;
}
