/*
 * Builds the level pages from layout templates at Init and steers the strip between them. Three
 * values carry the movement: m_CurIndex is the current page, m_targetIndex the page asked for, and
 * targetPos the strip position, 0 to 1, that Update eases towards. Drags, buttons, wheel and focus
 * choose a page, and changePage makes it current and updates the marks and page buttons. Init must
 * run before Open, which places the strip from the page values worked out there. StartLevel is
 * static and needs no panel.
 */
#include "screens/panels/LevelSelectPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "core/DebugTool.h"
#include "engine/Binder.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Focus.h"
#include "engine/Json.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/PanelButtons.h"
#include "screens/panels/CellObject.h"

namespace {

constexpr const char* kCellTemplate = "layouts/templates/cell";
constexpr const char* kPageTemplate = "layouts/templates/LevelBG";
constexpr const char* kIndexTemplate = "layouts/templates/MiddleIndex";
// Half the distance between page marks; the page buttons sit 50 beyond the outer marks.
constexpr float kIndexHalfStep = 45;

// The cell grid's settings, from the page template's data: {"grid": {"columns": 5,
// "spacing": [112, 124]}}.
struct GridShape {
    int columns = 5;
    float dx = 112, dy = 124;
};

// Columns and spacing are read independently, so absent or mistyped data keeps that default;
// columns are held to at least 1 because initLevel divides by them.
GridShape ReadGrid(const eng::Node* page) {
    GridShape g;
    const auto data = eng::ParseJson(page->layoutData());
    if (!data.is_object() || !data.contains("grid")) return g;
    const auto& grid = data["grid"];
    if (grid.contains("columns") && grid["columns"].is_number_integer())
        g.columns = std::max(1, grid["columns"].get<int>());
    if (grid.contains("spacing") && grid["spacing"].is_array() && grid["spacing"].size() == 2 &&
        grid["spacing"][0].is_number() && grid["spacing"][1].is_number()) {
        g.dx = grid["spacing"][0].get<float>();
        g.dy = grid["spacing"][1].get<float>();
    }
    return g;
}

eng::Node* LoadTemplate(const char* path, eng::Node* parent) {
    eng::Node* n = eng::LoadLayout(eng::Current(), path, parent);
    if (!n) DebugTool::Error(std::string("level list: template ") + path + " missing");
    if (n) n->SetActive(false);
    return n;
}

}  // namespace

void LevelSelectPanel::Bind(eng::Binder& b) {
    b(m_nextBtn, "NextPage")(m_prevBtn, "PrevPage");
    b(m_middleRoot, "Middle")(m_buttomRoot, "Bottom")(m_GridRoot, "Grid");
    panel::OnClick(b, "NextPage", [this] { BtnRightGo(); });
    panel::OnClick(b, "PrevPage", [this] { BtnLeftGo(); });
    panel::OnClick(b, "BackButton", [this] {
        if (!Tweener()) OnClickCloseSelf();
    });
    if (m_GridRoot) {
        m_GridRoot->SetOnBeginDrag([this] { OnBeginDrag(); });
        m_GridRoot->SetOnEndDrag([this] { OnEndDrag(); });
        m_GridRoot->SetOnValueChanged([this](float v) { OnValueChage(v); });
    }
}

void LevelSelectPanel::Init() {
    GameShow::Init();
    // The order matters: page values are counted from the pages initLevel made, and all marks
    // start faint until Open lights one through changePage.
    initLevel();
    ListPageValueInit();
    for (size_t i = 0; i < m_IndexList.size(); ++i)
        SetIndexAlpha(static_cast<int>(i), UIHidePageAlpha);
}

void LevelSelectPanel::initLevel() {
    if (!m_middleRoot || !m_buttomRoot || !GameLevelManger::HasInstance()) return;
    // The templates are built under the panel, hidden, and copied; they go once done.
    eng::Node* cellT = LoadTemplate(kCellTemplate, node());
    eng::Node* pageT = LoadTemplate(kPageTemplate, node());
    eng::Node* indexT = LoadTemplate(kIndexTemplate, node());
    if (!cellT || !pageT || !indexT) {
        // One missing template gives up the whole list; those that did load must not stay behind
        // under the panel.
        for (eng::Node* t : {cellT, pageT, indexT})
            if (t) t->Destroy();
        return;
    }
    const int levels = GameLevelManger::Instance()->LevelCount();
    // Whole division: 130 levels give 5 pages, and levels 126 to 130 get no cell.
    const int pages = levels / GridCount;
    const float pageWidth = pageT->size().x;
    const GridShape grid = ReadGrid(pageT);
    for (int p = 1; p <= pages; ++p) {
        eng::Node* page = pageT->Clone(m_middleRoot, true);
        page->SetName("Page" + std::to_string(p));
        // The strip's left edge is its origin: page p fills the p-th page width.
        page->SetLocalPosition({pageWidth * (static_cast<float>(p) - 0.5f), 0, 0});
        m_GridList.push_back(page);
        eng::Node* mark = indexT->Clone(m_buttomRoot, true);
        mark->SetName("Index" + std::to_string(p));
        if (auto* t = mark->GetComponentInChildren<eng::Text>()) t->SetText(std::to_string(p));
        m_IndexList.push_back(mark);
    }
    const float n = static_cast<float>(m_IndexList.size());
    // Marks are centred on 0 and 90 apart: four stand at -135, -45, 45 and 135, which puts the
    // page buttons at 230 and -230.
    for (size_t i = 0; i < m_IndexList.size(); ++i)
        m_IndexList[i]->SetLocalPosition(
            {(static_cast<float>(i) - (n - 1) / 2) * 2 * kIndexHalfStep, 0, 0});
    const float x = std::round(n * kIndexHalfStep + 50);
    if (m_nextBtn) {
        eng::Vec3 p = m_nextBtn->node()->localPosition();
        m_nextBtn->node()->SetLocalPosition({x, p.y, p.z});
    }
    if (m_prevBtn) {
        eng::Vec3 p = m_prevBtn->node()->localPosition();
        m_prevBtn->node()->SetLocalPosition({-x, p.y, p.z});
    }
    eng::Vec2 strip = m_middleRoot->size();
    strip.x = pageWidth * static_cast<float>(std::max(pages, 1));
    m_middleRoot->SetSize(strip);

    size_t page = 0;
    int filled = 0;
    for (int level = 1; level <= levels && page < m_GridList.size(); ++level) {
        if (filled == GridCount) {
            ++page;
            filled = 0;
            if (page == m_GridList.size()) break;  // only whole pages get cells
        }
        eng::Node* holder = m_GridList[page]->child(0);
        if (!holder) holder = m_GridList[page];
        eng::Node* cell = cellT->Clone(holder, true);
        cell->SetName("Level" + std::to_string(level));
        const int col = filled % grid.columns, row = filled / grid.columns;
        // Rows round up, so 25 cells in 4 columns take 7. With 5 columns and the default spacing
        // the first cell lands at (-224, 248) and the last at (224, -248).
        const int rows = (GridCount + grid.columns - 1) / grid.columns;
        cell->SetLocalPosition({(static_cast<float>(col) - (grid.columns - 1) / 2.f) * grid.dx,
                                ((rows - 1) / 2.f - static_cast<float>(row)) * grid.dy, 0});
        auto* c = cell->AddComponent<CellObject>();
        for (const char* label : {"Num", "LockNum"})
            if (eng::Node* n = cell->FindDeep(label))
                if (auto* t = n->GetComponent<eng::Text>()) t->SetText(std::to_string(level));
        c->Setup();
        m_CellList.push_back(c);
        ++filled;
    }
    for (eng::Node* t : {cellT, pageT, indexT}) t->Destroy();
}

// m_pageCount holds the last page's index, not the number of pages: 4 pages give 3 and the
// positions 0, 1/3, 2/3 and 1. A single page gives 0, and the loop that divides by it does not
// run; no pages give -1 and the lone position 0.
void LevelSelectPanel::ListPageValueInit() {
    m_pageCount = static_cast<float>(m_GridList.size() / PerPageCount) - 1;
    listPageValue.assign(1, 0.f);
    if (m_GridList.empty()) return;
    for (int k = 1; static_cast<float>(k) <= m_pageCount; ++k)
        listPageValue.push_back(static_cast<float>(k) / m_pageCount);
}

float LevelSelectPanel::PageValue(int page) const {
    if (page < 0 || static_cast<size_t>(page) >= listPageValue.size()) return 0;
    return listPageValue[static_cast<size_t>(page)];
}

void LevelSelectPanel::SetIndexAlpha(int page, float alpha) {
    if (page < 0 || static_cast<size_t>(page) >= m_IndexList.size()) return;
    eng::Node* mark = m_IndexList[static_cast<size_t>(page)];
    auto* g = mark->GetComponent<eng::OpacityGroup>();
    if (!g) g = mark->AddComponent<eng::OpacityGroup>();
    g->SetAlpha(alpha);
}

void LevelSelectPanel::EnableButton(eng::Button* b, bool on) {
    if (!b) return;
    b->SetInteractable(on);
    // A page button that leads nowhere is drawn faint.
    auto* g = b->node()->GetComponent<eng::OpacityGroup>();
    if (!g) g = b->node()->AddComponent<eng::OpacityGroup>();
    g->SetAlpha(on ? 1.f : UIHidePageAlpha);
}

void LevelSelectPanel::MarkCurrentLevel() {
    const int current = GameDataManager::Instance()->GameLevel();
    for (CellObject* c : m_CellList) c->SetCurrent(c->m_unlock && c->Level() == current);
}

void LevelSelectPanel::Open(Callback callBack, float dealy) {
    GameShow::Open(std::move(callBack), dealy);
    // The cells wake with the panel: levels won since the last opening become playable.
    for (CellObject* c : m_CellList) c->OnActive();
    // Comes after OnActive, because only an unlocked cell can be marked as current.
    MarkCurrentLevel();
    const int level = GameDataManager::Instance()->GameLevel();
    // Level 25 is on page 0 and 26 on page 1; a level past the last whole page opens the last one.
    // The inner max keeps the range valid when m_pageCount is -1.
    int page = level >= 1 ? (level - 1) / GridCount : 0;
    page = std::clamp(page, 0, std::max(0, static_cast<int>(m_pageCount)));
    changePage(page);
    // Target and current page are made equal, so a release without a drag leaves the page alone.
    m_targetIndex = m_CurIndex;
    targetPos = PageValue(m_CurIndex);
    m_isDrag = false;
    if (m_GridRoot) m_GridRoot->SetNormalizedPosition(targetPos);
}

void LevelSelectPanel::changePage(int num) {
    const int marks = static_cast<int>(m_IndexList.size());
    if (num < marks && m_CurIndex < marks) {
        // Old mark first, new one second: with num equal to m_CurIndex the other order would leave
        // the current mark faint.
        SetIndexAlpha(m_CurIndex, UIHidePageAlpha);
        SetIndexAlpha(num, 1);
    }
    m_CurIndex = num;
    EnableButton(m_prevBtn, num != 0);
    EnableButton(m_nextBtn, static_cast<float>(m_CurIndex) != m_pageCount);
}

void LevelSelectPanel::SetTextColor(const eng::Color& levelNumColor, const eng::Color& btnColor) {
    for (eng::Node* mark : m_IndexList)
        if (auto* t = mark->GetComponentInChildren<eng::Text>()) t->SetColor(btnColor);
    for (CellObject* c : m_CellList)
        for (eng::Text* t : {c->m_text, c->m_lockText})
            if (t) t->SetColor(levelNumColor);
}

void LevelSelectPanel::OnBeginDrag() {
    m_isDrag = true;
}

void LevelSelectPanel::OnEndDrag() {
    m_isDrag = false;
    const float pos = m_GridRoot ? m_GridRoot->normalizedPosition() : 0;
    // The comparison is strict, so a tie keeps the lower page. With 4 pages, position 0.4 is
    // nearest to 1/3 and gives page 1.
    size_t nearest = 0;
    for (size_t i = 1; i < listPageValue.size(); ++i)
        if (std::fabs(listPageValue[i] - pos) < std::fabs(listPageValue[nearest] - pos))
            nearest = i;
    targetPos = listPageValue[nearest];
    changePage(static_cast<int>(nearest));
}

void LevelSelectPanel::OnValueChage(float pos) {
    if (!m_isDrag) return;
    const float cur = PageValue(m_CurIndex);
    // With 4 pages this is 0.125, while neighbouring pages lie 1/3 apart. From page 1 at 0.333,
    // position 0.47 is 0.137 away and picks page 2; 0.44 keeps page 1. Only the target changes
    // here; Update turns the page at the release.
    const float half = 0.5f / (m_pageCount + 1);
    if (pos < cur)
        m_targetIndex = cur - pos > half && m_CurIndex > 0 ? m_CurIndex - 1 : m_CurIndex;
    else
        m_targetIndex = pos - cur > half && static_cast<float>(m_CurIndex) < m_pageCount
                            ? m_CurIndex + 1
                            : m_CurIndex;
}

// Only sets the target, held at the first page; Update calls changePage, on a release or right
// after a wheel notch.
void LevelSelectPanel::BtnLeftGo() {
    m_targetIndex = std::clamp(m_CurIndex - 1, 0, std::max(0, static_cast<int>(m_pageCount)));
}

void LevelSelectPanel::BtnRightGo() {
    m_targetIndex = std::clamp(m_CurIndex + 1, 0, std::max(0, static_cast<int>(m_pageCount)));
}

void LevelSelectPanel::OnClickCloseSelf() {
    Close(nullptr, 0);
    GameUIManager::Instance()->OpenHomePanel(nullptr, 0);
}

// Climbs from the node through its parents, so a focused cell finds the page it hangs under; null
// or a node outside the pages gives -1.
int LevelSelectPanel::PageOf(const eng::Node* n) const {
    for (; n; n = n->parent())
        for (size_t i = 0; i < m_GridList.size(); ++i)
            if (m_GridList[i] == n) return static_cast<int>(i);
    return -1;
}

void LevelSelectPanel::Update(float dt) {
    if (!m_GridRoot) return;
    eng::Engine& engine = eng::Current();
    const eng::Input& input = engine.input();
    // A cell the keys move the focus to brings its page into view (once: the wheel and the
    // page buttons may turn away from it afterwards).
    eng::Node* focused = engine.focus().focused();
    if (focused != m_focused && !m_isDrag && !input.held()) {
        // Recorded even when the node is on no page. A change during a press is not recorded yet,
        // so it is handled once the press is over.
        m_focused = focused;
        const int page = PageOf(focused);
        if (page >= 0 && page != m_CurIndex) {
            m_targetIndex = page;
            changePage(page);
            targetPos = PageValue(m_CurIndex);
        }
    }
    if (input.pressed()) {
        m_isDrag = true;
        return;
    }
    if (input.released()) {
        m_isDrag = false;
        // m_targetIndex decides here, whether OnValueChage or a page button set it last.
        changePage(m_targetIndex);
        targetPos = PageValue(m_CurIndex);
    } else if (!m_isDrag && !input.held()) {
        // A notch of the wheel turns one page: down or right for the next.
        const eng::Vec2 w = input.wheel();
        // Sideways motion wins when both are present; w.y is negated so that a positive turn means
        // the next page on either axis.
        const float turn = w.x != 0 ? w.x : -w.y;
        if (turn != 0 && !Tweener()) {
            if (turn > 0)
                BtnRightGo();
            else
                BtnLeftGo();
            changePage(m_targetIndex);
            targetPos = PageValue(m_CurIndex);
        }
    }
    if (!m_isDrag) {
        const float pos = m_GridRoot->normalizedPosition();
        // Covers a share of the remaining way: a dt of 0.05 covers 0.4 of it. From 0.125 up the
        // share is capped at 1, so a long frame lands on the target instead of passing it.
        m_GridRoot->SetNormalizedPosition(pos + (targetPos - pos) * std::min(1.f, dt * MoveSpeed));
    }
}

bool LevelSelectPanel::StartLevel(int level, bool missionHelp) {
    auto* levels = GameLevelManger::Instance();
    // Checked before anything is changed, so a refused level leaves the selection and the mode as
    // they were.
    if (level < 1 || level > levels->LevelCount()) return false;
    auto* data = GameDataManager::Instance();
    auto* play = GamePlayManager::Instance();
    data->SelectLevel(level);
    levels->RefreshLevelData(level);
    data->GameModeInit(GameMode::Level);
    data->InitCurLevelData();
    play->Show();
    play->RefreshInitInfo();
    GameUIManager::Instance()->CloseCurrentPanel(
        [level, missionHelp] {
            // The help opens only for level 1 with LevelCourse() still 0 and missionHelp true.
            // Both values are captured by copy, so the callback stays valid after this function
            // has returned.
            if (!missionHelp || GameDataManager::Instance()->LevelCourse() != 0 || level != 1)
                GamePlayManager::Instance()->GameStartForWait();
            else
                GameUIManager::Instance()->OpenMessageBox(EMessageType::Help);
        },
        0);
    return true;
}
