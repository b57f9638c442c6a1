#pragma once
// The screen service: it holds every panel and is the one place through which the rest of
// the game opens, closes, refreshes and asks about panels. It also owns the screen-wide
// widgets that belong to no panel: the system prompt, the coin flight with its counting
// label, the level clock and the mission banner.
//
// Each panel is built once, from its layout file: the loading screen and the tutorial overlay
// with the scene (BuildPanels), every other panel the first time the game opens, closes or
// changes it, so that the first screen comes up without building the screens behind it. A
// panel not built yet answers every question as a hidden one does. data/layouts/Screen.json
// holds the screen-wide widgets. Which panel has which layout, blocks play and closes in
// which order is the panel table (screens/PanelTable.h).
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "save/SkinType.h"
#include "screens/EMessageType.h"
#include "screens/ESystemTipType.h"
#include "screens/EUIWindow.h"

namespace eng {
class Image;
class Node;
class Text;
}  // namespace eng
class GameShow;
struct PanelRow;
class AchievementPanel;
class Course;
class ContinuePanel;
class GameOverPanel;
class GameOverWatch;
class GradePanel;
class HomePanel;
class LevelSelectPanel;
class LoadPanel;
class LoadingPanel;
class MessageBox;
class PausePanel;
class PopPanel;
class StorePanel;
class PurchasePanel;
class WinLosePanel;

class GameUIManager : public Toolkit::MonoSingleton<GameUIManager> {
public:
    using Callback = std::function<void()>;

    // Builds the start's panels and the screen-wide widgets under `uiRoot` from their
    // layouts and binds them; the other panels follow under it when first needed. Names a
    // layout lacks are logged and kept in missingElements() (of the panels built so far).
    void BuildPanels(eng::Node* uiRoot);
    // Builds every panel not built yet (a check of every layout, say).
    void BuildAllPanels();
    const std::vector<std::string>& missingElements() const { return m_Missing; }
    // What a panel built after the scene needs from the rest of the game (set by the game
    // scene): once built, its animated widgets and its words; once set up, the skin's
    // pictures.
    std::function<void(eng::Node& top)> m_PanelBuilt;
    std::function<void(eng::Node& top)> m_PanelSetUp;

    // Start-up set-up: the colour table, then every panel's Init in the table's order.
    void Init() override;
    void Update(float dt) override;

    // --- panel operations --------------------------------------------------------------
    void OpenHomePanel(Callback callback, float dealy);
    void OpenGameOverPanel(Callback callback, float dealy);
    void OpenContinuePanel(Callback callback, float dealy);
    void CloseContinue(Callback callback, float dealy);
    void OpenPasuePanel(Callback callback, float dealy);
    void OpenLevelSelectPanel(Callback callback, float dealy);
    void OpenPurchasePanel(Callback callback, float dealy);
    void RefreshPurchasePanel();
    void OpenStorePanel(Callback callback, float dealy);
    void CloseStorePanel(Callback callback, float dealy);
    void OpenGradlePanel(Callback callback, float dealy);
    void CloseGradlePanel(Callback callback, float dealy);
    void OpenPopPanel(Callback callback, float dealy);
    void OpenWinLosePanel(Callback callback, float dealy);
    void SetAchievementText(std::string txt);
    void OpenAchievementPanel(Callback callback, float dealy);
    void OpenMessageBox(EMessageType type);
    // `fetch`: the panel waits for a video by itself.
    void OpenGameOverWatch(bool fetch, Callback callback, float dealy, Callback closecall);
    void CloseGameOverWatch(Callback callback, float dealy);
    void ShowLoad(Callback openCallBack, Callback closeCallBack);
    void ShowLoading(Callback callback, float dealy);
    void ShowCourseFinger();
    void ShowLevelOneCourse();
    void ShowCourseResult(int id);
    void StopCourse();
    void UseSkin(SkinType type);
    void UnlockSkin(SkinType type);
    // A use or buy started from a store item is under way.
    bool ChangeSkinState() const;
    void ClearSkinState();

    // --- queries and screen-wide operations --------------------------------------------
    // True while a panel that blocks play is shown (every panel but the short cover).
    bool UIState() const;
    bool IsUIState(EUIWindow window) const;
    // Closes every shown panel (the message box excepted), in the table's close order; the
    // callback runs once per panel closed, at the end of its transition.
    void CloseCurrentPanel(Callback callback, float dealy);
    void RefreshCurrentPanel();
    void SystemTips(ESystemTipType type);
    // The system prompt with a text of the caller's (a share's destination on a desktop).
    void SystemTipsText(const std::string& text);
    void ShowSystemPrompt();
    // The coin flight into the shown coin label, and the label counting up to the balance.
    void ShowGameOverMoneyAnim(int num = 0);
    void animCoin();
    // The mission banner, then `call`.
    void ShowMissionUI(Callback call);
    // The theme colours of a skin's screens: every text (and image) whose layout names a
    // member of the colour table ("data": {"theme": "PauseText"}) takes that member's colour
    // from the skin's row. A skin without a row keeps the colours it had.
    void changeColor(SkinType type);

    // A themed element and the colour table member it takes.
    struct Themed {
        eng::Text* text = nullptr;
        eng::Image* image = nullptr;
        std::string member;
    };
    // One row of the colour table: the skin's name and a colour text per member.
    struct ColorData {
        std::string Key;
        std::map<std::string, std::string> colors;
    };
    // The members a row carries, in record order ("Key" first).
    static const std::vector<std::string>& ColorMembers();
    std::vector<Themed> m_textList;
    std::vector<Themed> m_imageList;
    std::map<std::string, ColorData> colorMap;

    // --- button handlers ---------------------------------------------------------------
    void OnClickNextLevel();
    void OnClickOpenLevelSelect();
    void OnClickOpenMessageBox();
    void OnclickOpenMessionHelp();

    // The panel of a window, built now if it was not yet; null for GamePoster or a panel
    // whose layout is missing.
    GameShow* Panel(EUIWindow window);
    // The panel of a window if it has been built, else null: for questions that a hidden
    // panel answers as well (is it shown, is it moving).
    GameShow* Built(EUIWindow window) const;

    // --- the panels (null until built) -------------------------------------------------
    HomePanel* m_Home = nullptr;
    ContinuePanel* m_Continue = nullptr;
    GameOverPanel* m_GameOver = nullptr;
    Course* m_Course = nullptr;
    PausePanel* m_Pause = nullptr;
    StorePanel* m_Store = nullptr;
    LoadPanel* m_Load = nullptr;
    LoadingPanel* m_Loading = nullptr;
    LevelSelectPanel* m_levelSelect = nullptr;
    WinLosePanel* m_WinLosePanel = nullptr;
    PurchasePanel* m_Purchase = nullptr;
    GradePanel* m_Grade = nullptr;
    PopPanel* m_Pop = nullptr;
    AchievementPanel* m_Achievement = nullptr;
    MessageBox* m_messageBox = nullptr;
    GameOverWatch* m_gameOverWatch = nullptr;

    // --- screen-wide widgets -----------------------------------------------------------
    eng::Node* m_systemPrompt = nullptr;
    eng::Text* m_PromptText = nullptr;
    eng::Node* m_CoinImage = nullptr;
    eng::Text* m_gameTime = nullptr;
    eng::Node* m_MissionRoot = nullptr;
    bool m_isNumAnim = false;
    eng::Text* m_CurMoneyUI = nullptr;

    // A skin change under way that no store item started (the store's items keep their own).
    bool m_ChangeSkinState = false;
    // The message box's dialog, as last opened.
    EMessageType m_MessageType = EMessageType::Unkown;
    std::string m_AchievementText;
    // The text the system prompt shows (also while it is hidden).
    std::string PromptText() const;

private:
    void BuildPanel(const PanelRow& row);
    // The field of a panel, built first if it was not yet.
    template <class T>
    T* Need(T*& field, EUIWindow window) {
        if (!field) Panel(window);
        return field;
    }
    void LoadColorTable();
    // Every text and image under `root` whose layout names a colour member, added to the lists.
    void GatherThemed(eng::Node& root);
    // The colours of the row of `key` on the themed elements from `firstText` / `firstImage`
    // on, and on the panels that colour texts of their own.
    void ApplyColors(const ColorData& c, size_t firstText, size_t firstImage);
    eng::Routine MoneyNumAnim();
    void FinishCount();
    std::array<GameShow*, 16> m_Panels{};
    std::array<bool, 16> m_Tried{};  // a build was attempted (a missing layout is not retried)
    eng::Node* m_UIRoot = nullptr;
    eng::Node* m_Screen = nullptr;  // the screen-wide widgets, over every panel
    bool m_Inited = false;
    // The colour table row last applied (changeColor), for panels built after it.
    std::string m_ColorKey;
    std::vector<std::string> m_Missing;
    int m_ShownSeconds = -1;
    eng::RoutineId m_CountUp = 0;
};
