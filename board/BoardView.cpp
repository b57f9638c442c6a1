/*
 * Finds the board screen's elements by name and makes the simple writes to them. BindView has to
 * run first, because it fills the pointers the other methods use. Those methods test each pointer
 * before writing, so an element that was not found is skipped.
 */
#include "board/BoardView.h"

#include <string_view>

#include "board/Next.h"
#include "engine/Binder.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "fx/TextTweener.h"

namespace {

eng::Text* ChildText(eng::Image* img, size_t i) {
    if (!img) return nullptr;
    eng::Node* c = img->node()->child(i);
    return c ? c->GetComponent<eng::Text>() : nullptr;
}

}  // namespace

void BoardView::BindView(eng::Binder& b) {
    b(m_Content, "m_Content")(m_Canvas, "m_Canvas")(m_ContentRoot, "m_ContentRoot");
    b.Attach(m_Next, "m_Next");
    b.Attach(m_TextTweener, "m_TextTweener");
    b(m_ScoreText, "m_ScoreText")(m_MaxScoreText, "m_MaxScoreText")(m_newBest, "m_newBest");
    b(m_levelBg, "m_levelBg")(m_LevelUpText, "m_LevelUpText");
    // The tweener sits on the same element as the m_levelBg image, so both lookups use one name.
    b.Attach(m_LevelUpTweenr, "m_levelBg");
    b(m_LevelUI, "m_LevelUI")(m_ClassicUI, "m_ClassicUI");
    b(m_MissionPos, "m_MissionPos")(m_MissionMerge, "m_MissionMerge")(m_MissionHave,
                                                                      "m_MissionHave");
    b(m_NumberImage, "m_NumberImage");
}

void BoardView::SetText(eng::Text* t, int value) {
    if (t) t->SetText(std::to_string(value));
}

void BoardView::ShowModeDisplay(bool level, Missiontype kind) {
    if (m_LevelUI) m_LevelUI->SetActive(level);
    if (m_ClassicUI) m_ClassicUI->SetActive(!level);
    // Outside level games the three mission nodes keep whatever state they had.
    if (!level) return;
    if (m_MissionPos) m_MissionPos->SetActive(kind == Missiontype::Position);
    if (m_MissionMerge) m_MissionMerge->SetActive(kind == Missiontype::Mergenum);
    if (m_MissionHave) m_MissionHave->SetActive(kind == Missiontype::Existnum);
}

eng::Text* BoardView::ProgressText() const {
    return ChildText(m_NumberImage, 0);
}

// Found by position: child 0 of the badge is the progress, child 2 the target, so reordering the
// children breaks both.
eng::Text* BoardView::TargetText() const {
    return ChildText(m_NumberImage, 2);
}

// Reads what follows the last slash: "a/b/64" gives 64.
int BoardView::NumberOfPicture(const eng::Sprite& sprite) {
    std::string_view name = sprite.name();
    if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return eng::ParseNumber<int>(name).value_or(-1);
}
