/*
 * Builds the panels listed in the panel table, keeps one pointer per window and passes open,
 * close, refresh and colour requests on to them. BuildPanels loads the start-up panels and the
 * screen-wide widgets; Init must follow it, because it gathers the themed elements and sets up
 * what has been built by then. A panel first asked for after that is built on demand and brought
 * to the same state inside BuildPanel. The rest drives the shared widgets (prompt, coin flight,
 * money count-up, mission banner) with tweens and one routine, and answers whether a panel is
 * covering play.
 */
#include "screens/GameUIManager.h"

#include <algorithm>
#include <string_view>

#include "ads/GAEvent.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "core/DebugTool.h"
#include "core/ReadJson.h"
#include "core/tool.h"
#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "fx/AudioManager.h"
#include "localization/Localization.h"
#include "save/GameDataManager.h"
#include "screens/GameShow.h"
#include "screens/PanelTable.h"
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

constexpr std::string_view kScreenLayout = "layouts/Screen";
constexpr std::string_view kColorTable = "ColorData";

// The colour table member a layout names for a node ("data": {"theme": "..."}), or "".
std::string ThemeOf(const eng::Node& n) {
    const std::string& text = n.layoutData();
    // The text search spares most nodes a JSON parse. A false hit does no harm, since the member
    // lookup below still decides.
    if (text.empty() || text.find("theme") == std::string::npos) return {};
    const auto data = eng::ParseJson(text);
    if (!data.is_object()) return {};
    auto it = data.find("theme");
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The operation is a pointer to a virtual GameShow method, so the panel's own override runs. With
// a null panel nothing happens and the callback is dropped without running.
template <class T>
void Call(T* panel, void (GameShow::*op)(GameShow::Callback, float), GameUIManager::Callback cb,
          float dealy) {
    if (panel) (panel->*op)(std::move(cb), dealy);
}

// A panel that has not been built counts as hidden, so callers need no null check of their own.
bool Shown(const GameShow* p) {
    return p && p->UIState();
}

}  // namespace

// --- building --------------------------------------------------------------------------------

void GameUIManager::BuildPanels(eng::Node* uiRoot) {
    eng::Engine& engine = eng::Current();
    m_Missing.clear();
    m_UIRoot = uiRoot;
    // Rows without atStart are left out here; Panel builds them when they are first asked for.
    for (const PanelRow& row : PanelTable())
        if (row.atStart) BuildPanel(row);

    // The screen-wide widgets, over every panel.
    if (eng::Node* screen = eng::LoadLayout(engine, kScreenLayout, uiRoot)) {
        // m_Screen is set after the start-up panels, so on a first build they are placed only
        // among each other, while a panel built later finds it and goes below these widgets.
        m_Screen = screen;
        eng::Binder b(screen, "screen");
        b(m_systemPrompt, "SystemPrompt")(m_PromptText, "SystemPrompt/Text");
        b(m_CoinImage, "CoinFlight")(m_MissionRoot, "MissionBanner");
        for (const std::string& m : b.missing()) m_Missing.push_back("Screen/" + m);
        // The prompt stays inactive until ShowSystemPrompt wakes it.
        if (m_systemPrompt) m_systemPrompt->SetActive(false);
    } else {
        m_Missing.emplace_back(kScreenLayout);
    }
}

// Goes through Panel, so windows that already exist are left alone and the others are built now
// instead of on first use.
void GameUIManager::BuildAllPanels() {
    for (const PanelRow& row : PanelTable()) Panel(row.window);
}

void GameUIManager::BuildPanel(const PanelRow& row) {
    const auto index = static_cast<size_t>(row.window);
    if (m_Tried[index]) return;
    // Marked before the load, so a layout that fails is reported in m_Missing once and later
    // requests return at once instead of loading again.
    m_Tried[index] = true;
    eng::Node* top = eng::LoadLayout(eng::Current(), row.layout, m_UIRoot);
    if (!top) {
        m_Missing.push_back(std::string(row.layout));
        return;
    }
    // In the table's order under the interface, below the screen-wide widgets: a panel
    // built late draws (and takes the pointer) where one built with the screen would.
    eng::Node* before = m_Screen;
    // Takes the first built row, in table order, whose window value is greater. With windows 2 and
    // 5 built and 3 arriving, 5 is the one found. This gives the nearest neighbour only while the
    // table lists its rows in ascending window order.
    for (const PanelRow& later : PanelTable())
        if (later.window > row.window)
            if (GameShow* p = Built(later.window)) {
                before = p->node();
                break;
            }
    // A sibling index counts only among the children of one parent, so the two nodes must share
    // theirs before the index is carried over.
    if (before && before->parent() == top->parent()) top->SetSiblingIndex(before->siblingIndex());

    GameShow* panel = row.attach(top);
    eng::Binder binder(top, std::string(kEUIWindowNames.Name(row.window)));
    // Setup fills the panel's fields and its transition lists, so it has to come before Init or
    // any show or hide.
    panel->Setup(binder);
    for (const std::string& m : binder.missing())
        m_Missing.push_back(std::string(kEUIWindowNames.Name(row.window)) + "/" + m);
    // Stored only after Setup, so until here Built and Panel still answer null for this window.
    m_Panels[index] = panel;
    // Fills the typed field that belongs to this row's window and leaves the others untouched. The
    // target class is taken from the field itself, and the cast leaves null if the row attached a
    // different class.
    auto as = [&](EUIWindow w, auto*& field) {
        if (row.window == w)
            field = dynamic_cast<std::remove_reference_t<decltype(*field)>*>(panel);
    };
    as(EUIWindow::Home, m_Home);
    as(EUIWindow::Continue, m_Continue);
    as(EUIWindow::GameOver, m_GameOver);
    as(EUIWindow::Course, m_Course);
    as(EUIWindow::Pause, m_Pause);
    as(EUIWindow::Store, m_Store);
    as(EUIWindow::Load, m_Load);
    as(EUIWindow::Loading, m_Loading);
    as(EUIWindow::LevelSelect, m_levelSelect);
    as(EUIWindow::WinLose, m_WinLosePanel);
    as(EUIWindow::Purchase, m_Purchase);
    as(EUIWindow::Grade, m_Grade);
    as(EUIWindow::Pop, m_Pop);
    as(EUIWindow::Achievement, m_Achievement);
    as(EUIWindow::MessageBox, m_messageBox);
    as(EUIWindow::GameOverWatch, m_gameOverWatch);

    // A panel built after start-up catches up with what the others went through there: its
    // widgets and words, the skin's pictures, its set-up (hidden) and the theme colours.
    if (m_PanelBuilt) m_PanelBuilt(*top);
    // During start-up the work ends here, because Init later does the remaining steps for the
    // panels together.
    if (!m_Inited) return;
    // The list sizes before gathering mark where this panel's entries begin, so the colours below
    // go to the new entries and not to those already coloured.
    const size_t texts = m_textList.size();
    const size_t images = m_imageList.size();
    GatherThemed(*top);
    // A negative initOrder means that the panel gets no Init, the same rule that Init follows.
    if (row.initOrder >= 0) panel->Init();
    if (row.window == EUIWindow::Loading) panel->Hide();
    // m_ColorKey is the row that changeColor applied last, so a late panel takes on the skin in
    // use.
    if (auto c = colorMap.find(m_ColorKey); c != colorMap.end())
        ApplyColors(c->second, texts, images);
    if (m_PanelSetUp) m_PanelSetUp(*top);
}

// Returns the panel and builds it if needed. The result is null for a window outside the array,
// before BuildPanels has set the root, or when the layout could not be loaded, so callers must
// check it.
GameShow* GameUIManager::Panel(EUIWindow window) {
    const auto i = static_cast<size_t>(window);
    if (i >= m_Panels.size()) return nullptr;
    if (!m_Panels[i] && m_UIRoot)
        for (const PanelRow& row : PanelTable())
            if (row.window == window) BuildPanel(row);
    return m_Panels[i];
}

// Looks a panel up without building it, which keeps state queries and closing from loading layouts
// as a side effect.
GameShow* GameUIManager::Built(EUIWindow window) const {
    const auto i = static_cast<size_t>(window);
    return i < m_Panels.size() ? m_Panels[i] : nullptr;
}

const std::vector<std::string>& GameUIManager::ColorMembers() {
    // "Key" must stay first: it names the row and is no colour, and GatherThemed skips exactly the
    // first entry when it checks a name.
    static const std::vector<std::string> kMembers = {
        "Key",         "Default",        "HomeLevelBtn",  "TotalMoney",   "OverCurScore",
        "OverScore",   "OverShare",      "OverLevelBtn",  "OverGetMoney", "GamingCurScore",
        "GamingScore", "GamingHitScore", "GamingHit",     "PauseHead",    "PauseText",
        "PauseScore",  "PauseTry",       "PauseContinue", "GradeText",    "AchieveText",
        "Watch",       "Tips",           "PopContinue",   "PopNew",       "Continue",
        "LevelHead",   "LevelPage",      "LevelChoose",   "WatchAdTip",   "WatchAdFree",
        "WatchMoney",  "LevelGoal",      "LeveNeed",      "Time",         "BottonTex",
        "Failed",      "StoreName",      "StoreBut",      "StoreVideo",   "StoreNum",
    };
    return kMembers;
}

void GameUIManager::LoadColorTable() {
    colorMap.clear();
    const auto doc = ReadJson::Parse(kColorTable);
    const auto rows =
        doc && doc->is_object() ? doc->find("Data") : nlohmann::json::const_iterator();
    // The document is tested before the iterator is used, because rows is only a default iterator
    // when there is no object to search.
    if (!doc || !doc->is_object() || rows == doc->end() || !rows->is_array()) {
        DebugTool::Warn(
            "theme colours: \"Json/ColorData\" has no rows; every skin keeps its colours");
        return;
    }
    for (const auto& row : *rows) {
        // A row without a text key could not be looked up by skin, so it is passed over while the
        // rest still load.
        if (!row.is_object() || !row.contains("Key") || !row["Key"].is_string()) continue;
        ColorData c;
        c.Key = row["Key"].get<std::string>();
        for (const auto& [member, value] : row.items())
            if (member != "Key" && value.is_string()) c.colors[member] = value.get<std::string>();
        // A later row with the same key replaces the earlier one. The move takes place in the
        // assignment itself, after c.Key has been read for the index.
        colorMap[c.Key] = std::move(c);
    }
}

void GameUIManager::GatherThemed(eng::Node& root) {
    const auto& members = ColorMembers();
    eng::Scene::Visit(root, [&](eng::Node& n) {
        std::string member = ThemeOf(n);
        if (member.empty()) return true;
        // A misspelt member name is reported and the node is not gathered, so it keeps the colour
        // from its layout.
        if (std::find(members.begin() + 1, members.end(), member) == members.end()) {
            DebugTool::WarnFormat("theme colours: {0} names no colour member \"{1}\"",
                                  {n.name(), member});
            return true;
        }
        // A node with both a text and an image is themed as a text; one with neither is passed
        // over.
        if (auto* t = n.GetComponent<eng::Text>())
            m_textList.push_back({t, nullptr, std::move(member)});
        else if (auto* img = n.GetComponent<eng::Image>())
            m_imageList.push_back({nullptr, img, std::move(member)});
        return true;
    });
}

void GameUIManager::Init() {
    LoadColorTable();
    // The lists are emptied first because the whole scene is gathered anew, and a second Init
    // would otherwise enter each element twice.
    m_textList.clear();
    m_imageList.clear();
    GatherThemed(eng::Current().scene().root());
    if (eng::Node* n = eng::Current().scene().root().FindDeep("m_gameTime"))
        m_gameTime = n->GetComponent<eng::Text>();
    // Set-up follows initOrder, which is separate from the table order used for drawing. Panels
    // with equal values have no promised order, since std::sort is not stable.
    std::vector<const PanelRow*> order;
    for (const PanelRow& row : PanelTable())
        if (row.initOrder >= 0) order.push_back(&row);
    std::sort(order.begin(), order.end(),
              [](const PanelRow* a, const PanelRow* b) { return a->initOrder < b->initOrder; });
    for (const PanelRow* row : order)
        if (GameShow* p = Built(row->window)) p->Init();
    // The cover starts hidden; the loading screen is the first thing on screen.
    if (m_Loading) m_Loading->Hide();
    if (m_Load) m_Load->Show();
    // From here on BuildPanel does the gathering, set-up and colouring for each new panel itself.
    m_Inited = true;
}

// --- per frame -------------------------------------------------------------------------------

void GameUIManager::Update(float) {
    // The clock text is touched only in level mode, and only once both managers exist.
    if (m_gameTime && GameDataManager::HasInstance() && GamePlayManager::HasInstance() &&
        GameDataManager::Instance()->GameMode() == GameMode::Level) {
        // Truncated toward zero: 12.9 s shows "12".
        const int seconds = static_cast<int>(GamePlayManager::Instance()->GameTime());
        // The text is set only when the whole second changes, so frames at 12.1 s and 12.6 s cause
        // one update, not two.
        if (seconds != m_ShownSeconds) {
            m_ShownSeconds = seconds;
            m_gameTime->SetText(std::to_string(seconds));
        }
    }
    // A tap anywhere finishes a count-up at once.
    if (m_isNumAnim && eng::Current().input().pressed()) {
        // The routine has to stop before the final amount is written, or its next step would put a
        // smaller number back over it. An id of 0 means that no count is running.
        if (m_CountUp != 0) eng::Current().routines().Stop(m_CountUp);
        m_CountUp = 0;
        FinishCount();
    }
}

// --- panel operations ------------------------------------------------------------------------

void GameUIManager::OpenHomePanel(Callback callback, float dealy) {
    Call(Need(m_Home, EUIWindow::Home), &GameShow::Open, std::move(callback), dealy);
    // The wait panel gets no callback, so the caller's callback belongs to the home panel alone.
    CloseGameOverWatch(nullptr, 0);
}

void GameUIManager::OpenGameOverPanel(Callback callback, float dealy) {
    Call(Need(m_GameOver, EUIWindow::GameOver), &GameShow::Open, std::move(callback), dealy);
    CloseGameOverWatch(nullptr, 0);
}

void GameUIManager::OpenContinuePanel(Callback callback, float dealy) {
    Call(Need(m_Continue, EUIWindow::Continue), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::CloseContinue(Callback callback, float dealy) {
    Call(Need(m_Continue, EUIWindow::Continue), &GameShow::Close, std::move(callback), dealy);
}

void GameUIManager::OpenPasuePanel(Callback callback, float dealy) {
    Call(Need(m_Pause, EUIWindow::Pause), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::OpenLevelSelectPanel(Callback callback, float dealy) {
    Call(Need(m_levelSelect, EUIWindow::LevelSelect), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::OpenPurchasePanel(Callback callback, float dealy) {
    Call(Need(m_Purchase, EUIWindow::Purchase), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::RefreshPurchasePanel() {
    // Reads the field directly, so refreshing never builds a purchase panel that nobody has
    // opened.
    if (Shown(m_Purchase)) m_Purchase->Refresh();
}

void GameUIManager::OpenStorePanel(Callback callback, float dealy) {
    Call(Need(m_Store, EUIWindow::Store), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::CloseStorePanel(Callback callback, float dealy) {
    Call(Need(m_Store, EUIWindow::Store), &GameShow::Close, std::move(callback), dealy);
}

void GameUIManager::OpenGradlePanel(Callback callback, float dealy) {
    Call(Need(m_Grade, EUIWindow::Grade), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::CloseGradlePanel(Callback callback, float dealy) {
    Call(Need(m_Grade, EUIWindow::Grade), &GameShow::Close, std::move(callback), dealy);
}

void GameUIManager::OpenPopPanel(Callback callback, float dealy) {
    Call(Need(m_Pop, EUIWindow::Pop), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::OpenWinLosePanel(Callback callback, float dealy) {
    Call(Need(m_WinLosePanel, EUIWindow::WinLose), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::SetAchievementText(std::string txt) {
    m_AchievementText = std::move(txt);
    // Uses the member because txt has been moved from. The member also keeps the words when there
    // is no panel to show them.
    if (Need(m_Achievement, EUIWindow::Achievement)) m_Achievement->SetText(m_AchievementText);
}

void GameUIManager::OpenAchievementPanel(Callback callback, float dealy) {
    Call(Need(m_Achievement, EUIWindow::Achievement), &GameShow::Open, std::move(callback), dealy);
}

void GameUIManager::OpenMessageBox(EMessageType type) {
    m_MessageType = type;
    // The type is set before Open, so the box already has its content when its transition starts.
    if (Need(m_messageBox, EUIWindow::MessageBox)) m_messageBox->InitMessageType(type);
    Call(Need(m_messageBox, EUIWindow::MessageBox), &GameShow::Open, nullptr, 0);
}

void GameUIManager::OpenGameOverWatch(bool fetch, Callback callback, float dealy,
                                      Callback closecall) {
    // Goes through ShowFetch because Open has no room for the fetch flag and the second callback.
    // Without the panel neither callback runs.
    if (Need(m_gameOverWatch, EUIWindow::GameOverWatch))
        m_gameOverWatch->ShowFetch(fetch, std::move(callback), dealy, std::move(closecall));
}

// When the wait is not shown the callback is dropped, so callers must not rely on it to continue.
void GameUIManager::CloseGameOverWatch(Callback callback, float dealy) {
    // Only a shown wait closes: a hidden one has no closing to run its close action from.
    if (Shown(m_gameOverWatch)) m_gameOverWatch->Close(std::move(callback), dealy);
}

void GameUIManager::ShowLoad(Callback openCallBack, Callback closeCallBack) {
    if (m_Load) {
        m_Load->Show(std::move(openCallBack), std::move(closeCallBack));
        return;
    }
    // Without a loading screen start-up still goes on, at once.
    if (openCallBack) openCallBack();
    // The map refresh sits between the two callbacks, so closeCallBack finds the map already
    // refreshed.
    if (GamePlayManager::HasInstance()) GamePlayManager::Instance()->RefreshMap();
    if (closeCallBack) closeCallBack();
}

void GameUIManager::ShowLoading(Callback callback, float dealy) {
    if (Need(m_Loading, EUIWindow::Loading)) {
        m_Loading->Show(std::move(callback), dealy);
    } else if (callback) {
        // Unlike the plain open and close calls, this one runs the callback even without a panel,
        // at once and without the delay, so that a flow waiting on the loading cover goes on.
        callback();
    }
}

void GameUIManager::ShowCourseFinger() {
    GamePlayManager::Instance()->HideHitTextTweener();
    // The course field is used directly here and in the methods below, so without a built course
    // panel these calls do nothing to it and do not load one.
    if (m_Course) m_Course->Play();
}

void GameUIManager::ShowLevelOneCourse() {
    GamePlayManager::Instance()->ChangeState(GameState::Pause);
    if (m_Course) m_Course->ShowLevelOneCourse();
}

void GameUIManager::ShowCourseResult(int id) {
    if (m_Course) m_Course->ShowResult(id);
}

void GameUIManager::StopCourse() {
    if (m_Course) m_Course->Stop();
}

void GameUIManager::UseSkin(SkinType type) {
    changeColor(type);
}

bool GameUIManager::ChangeSkinState() const {
    // Joins this class's flag with the store's own. ClearSkinState has to reset both, or the
    // store's flag alone would keep the answer true.
    return m_ChangeSkinState || (m_Store && m_Store->ChangeSkinState());
}

void GameUIManager::ClearSkinState() {
    m_ChangeSkinState = false;
    if (m_Store) m_Store->ClearSkinState();
}

void GameUIManager::UnlockSkin(SkinType type) {
    // Panel is used on purpose instead of Built: any of the three that does not exist yet is built
    // now, so that it receives the unlock too.
    for (EUIWindow w : {EUIWindow::Store, EUIWindow::Home, EUIWindow::GameOver})
        if (GameShow* p = Panel(w)) p->UnlockSkin(type);
}

// --- queries ---------------------------------------------------------------------------------

bool GameUIManager::UIState() const {
    // Only rows marked blocksPlay count, so a shown panel without that mark leaves the answer
    // false.
    for (const PanelRow& row : PanelTable())
        if (row.blocksPlay && Shown(Built(row.window))) return true;
    return false;
}

bool GameUIManager::IsUIState(EUIWindow window) const {
    return Shown(Built(window));
}

// Closes the shown panels in closeOrder; a negative value keeps a panel out of this. Each shown
// panel gets its own copy of the callback, so two shown panels are both handed it, and with none
// shown it is not used at all.
void GameUIManager::CloseCurrentPanel(Callback callback, float dealy) {
    std::vector<const PanelRow*> order;
    for (const PanelRow& row : PanelTable())
        if (row.closeOrder >= 0) order.push_back(&row);
    std::sort(order.begin(), order.end(),
              [](const PanelRow* a, const PanelRow* b) { return a->closeOrder < b->closeOrder; });
    for (const PanelRow* row : order) {
        GameShow* p = Built(row->window);
        if (Shown(p)) p->Close(callback, dealy);
    }
}

void GameUIManager::RefreshCurrentPanel() {
    // At most one of home and game over is refreshed, home first. The purchase panel is refreshed
    // in addition, whichever of them is shown.
    if (Shown(m_Home)) {
        m_Home->Refresh();
    } else if (Shown(m_GameOver)) {
        m_GameOver->Refresh();
    }
    RefreshPurchasePanel();
}

// --- system prompt ---------------------------------------------------------------------------

void GameUIManager::SystemTips(ESystemTipType type) {
    struct Tip {
        float height;
        const char* key;
        int size;
        bool icon;
    };
    // Indexed by the value of ESystemTipType, so the rows must stay in the order of that enum, and
    // a new type needs a row here.
    static const Tip kTips[] = {
        {150, "COMING", 45, false},
        {150, "GOLDNOTENOUGH", 45, false},
        {200, "LEVELNOTENOUGH", 34, true},
    };
    const auto i = static_cast<size_t>(type);
    if (i < std::size(kTips) && m_systemPrompt && m_PromptText) {
        const Tip& t = kTips[i];
        // Only the height follows the tip; the width stays as the layout set it.
        m_systemPrompt->SetSize({m_systemPrompt->size().x, t.height});
        m_PromptText->SetText(Localization::instance()->GetLable(t.key, 0));
        m_PromptText->SetFontSize(t.size);
        if (eng::Node* icon = m_PromptText->node()->child(0)) {
            icon->SetActive(t.icon);
            if (t.icon) {
                const std::string lang = eng::Current().platform().SystemLanguage();
                // Tests the beginning of the language code, so "zh-CN" and "zh-TW" both place the
                // icon at x 27, and any other language at 1.3.
                const bool chinese = lang.rfind("zh", 0) == 0;
                eng::Vec3 p = icon->localPosition();
                p.x = chinese ? 27.f : 1.3f;
                icon->SetLocalPosition(p);
            }
        }
    }
    ShowSystemPrompt();
}

void GameUIManager::SystemTipsText(const std::string& text) {
    if (!m_systemPrompt || !m_PromptText) return;
    m_systemPrompt->SetSize({m_systemPrompt->size().x, 200});
    m_PromptText->SetText(text);
    m_PromptText->SetFontSize(24);
    // An earlier SystemTips call may have left the icon on, so it is switched off for free text.
    if (eng::Node* icon = m_PromptText->node()->child(0)) icon->SetActive(false);
    ShowSystemPrompt();
}

void GameUIManager::ShowSystemPrompt() {
    if (!m_systemPrompt) return;
    eng::TweenManager& tweens = eng::Current().tweens();
    m_systemPrompt->SetActive(true);
    // Ends what an earlier prompt left running. Otherwise its pending hide could shrink and
    // deactivate the prompt that is just being shown again.
    tweens.Kill(m_systemPrompt);
    m_systemPrompt->SetLocalScale(eng::Vec3{0, 0, 0});
    // The prompt grows for 0.4 s, stands for 1 s and shrinks for 0.4 s, about 1.8 s in all, and is
    // then deactivated.
    tweens.Scale(m_systemPrompt, eng::Vec3{1, 1, 1}, 0.4f).OnComplete([this] {
        eng::Current()
            .tweens()
            .Scale(m_systemPrompt, eng::Vec3{0, 0, 0}, 0.4f)
            .SetDelay(1)
            .OnComplete([this] { m_systemPrompt->SetActive(false); });
    });
}

std::string GameUIManager::PromptText() const {
    return m_PromptText ? m_PromptText->text() : std::string();
}

// --- coins -----------------------------------------------------------------------------------

void GameUIManager::ShowGameOverMoneyAnim(int) {
    eng::Vec3 target{};
    eng::Text* label = nullptr;
    // The purchase panel comes first, then home, then game over. Home also serves when there is no
    // game over panel.
    if (Shown(m_Purchase)) {
        target = m_Purchase->GetCoinPos();
        label = m_Purchase->MoneyText;
    } else if (Shown(m_Home) || !Need(m_GameOver, EUIWindow::GameOver)) {
        if (Need(m_Home, EUIWindow::Home)) target = m_Home->GetCoinPos();
        // The label is taken only from a shown panel. With a hidden one the coins still fly to its
        // position, but no number is counted.
        if (Shown(m_Home)) label = m_Home->MoneyText;
    } else {
        target = m_GameOver->GetCoinPos();
        if (Shown(m_GameOver)) label = m_GameOver->MoneyText;
    }
    if (label) {
        m_isNumAnim = true;
        // The label must be set before the routine starts, because the routine reads its first
        // number from it.
        m_CurMoneyUI = label;
        eng::RoutineRunner& routines = eng::Current().routines();
        // Two counts running at once would write different numbers into the label by turns, so the
        // older one is stopped.
        if (m_CountUp != 0) routines.Stop(m_CountUp);
        m_CountUp = routines.Start(MoneyNumAnim(), this);
    }
    if (!m_CoinImage) return;
    eng::TweenManager& tweens = eng::Current().tweens();
    for (size_t i = 0; i < m_CoinImage->children().size(); ++i) {
        eng::Node* coin = m_CoinImage->children()[i].get();
        coin->SetActive(true);
        coin->SetLocalPosition({0, 0, 0});
        coin->SetLocalScale(eng::Vec3{1, 1, 1});
        // Coins leave 0.1 s apart: the fourth one (i = 3) starts at 0.3 s and arrives at 1.3 s.
        const float delay = 0.1f * static_cast<float>(i);
        tweens.Scale(coin, eng::Vec3{0.5f, 0.5f, 0.5f}, 1)
            .SetEase(eng::Ease::InOutCubic)
            .SetDelay(delay);
        tweens.Move(coin, target, 1)
            .SetEase(eng::Ease::InOutCubic)
            .SetDelay(delay)
            .OnComplete([coin] {
                AudioManager::Instance()->PlayMoneyAudio();
                coin->SetActive(false);
                coin->SetLocalPosition({0, 0, 0});
            });
    }
}

eng::Routine GameUIManager::MoneyNumAnim() {
    auto* data = GameDataManager::Instance();
    // Counting starts from the number on the label, so the label must still show the old amount.
    // Text that is not a number counts as 0.
    int shown = m_CurMoneyUI ? eng::ParseNumber<int>(m_CurMoneyUI->text()).value_or(0) : 0;
    const int gain = data->Money() - shown;
    // Aims at about 20 steps: from 100 to 600 the gain is 500, the step 25, and 20 steps of 0.02 s
    // take 0.4 s. The lower limit keeps small gains moving: a gain of 10 goes up by 1.
    const int step = std::clamp(gain / 20, 1, 1000);
    // Money is read again on each pass, so coins added meanwhile are counted too. The limit of 100
    // steps ends the count after about 2 s: a gain of 300000 gets as far as 100000 here and
    // FinishCount writes the rest. If the amount has fallen, the loop does not run.
    for (int steps = 0; shown < data->Money() && steps < 100; ++steps) {
        shown += step;
        if (m_CurMoneyUI) m_CurMoneyUI->SetText(std::to_string(shown));
        co_await eng::WaitSeconds{0.02f};
    }
    // The id is cleared first, so nothing tries to stop a routine that is already at its end.
    m_CountUp = 0;
    FinishCount();
}

void GameUIManager::FinishCount() {
    // Writes the exact amount, since the steps may overshoot: a gain of 510 in steps of 25 ends at
    // 525. Both the routine's end and a tap come through here.
    if (m_CurMoneyUI) m_CurMoneyUI->SetText(std::to_string(GameDataManager::Instance()->Money()));
    m_isNumAnim = false;
    RefreshCurrentPanel();
}

void GameUIManager::animCoin() {
    // The money is added before the animation, because the count runs from the label's old number
    // to the stored amount: from 100 to 125 in 25 steps of 1.
    GameDataManager::Instance()->AddMoney(25);
    ShowGameOverMoneyAnim();
}

// --- mission banner --------------------------------------------------------------------------

void GameUIManager::ShowMissionUI(Callback call) {
    GamePlayManager::Instance()->ChangeState(GameState::LevelAnim);
    eng::Image* banner =
        m_MissionRoot ? m_MissionRoot->GetComponentInChildren<eng::Image>() : nullptr;
    if (!banner) {
        // Without a banner the callback runs at once, so whatever follows the mission display
        // still happens.
        if (call) call();
        return;
    }
    eng::Node* n = banner->node();
    eng::TweenManager& tweens = eng::Current().tweens();
    tweens.MoveLocal(n, {160, -400, 0}, 0.5f);
    // Each stage starts from the end of the one before, and the callback travels along inside the
    // captures because this method has long returned by then.
    tweens.Scale(n, 5, 0.5f).OnComplete([n, call = std::move(call)] {
        eng::TweenManager& t = eng::Current().tweens();
        // Scaling to the scale it already has changes nothing on screen; it only holds the banner
        // for 1.5 s. The whole sequence takes about 2.5 s.
        t.Scale(n, n->localScale(), 1.5f).OnComplete([n, call] {
            eng::TweenManager& t2 = eng::Current().tweens();
            t2.MoveLocal(n, {0, 0, 0}, 0.5f);
            t2.Scale(n, 1, 0.5f).OnComplete([call] {
                if (call) call();
            });
        });
    });
}

void GameUIManager::changeColor(SkinType type) {
    auto row = colorMap.find(std::string(skin_type::Name(type)));
    // A skin without a row keeps the present colours, and m_ColorKey keeps naming the row they
    // came from.
    if (row == colorMap.end()) return;
    m_ColorKey = row->first;
    ApplyColors(row->second, 0, 0);
}

// The two indices are where to begin in the lists: changeColor passes 0 and 0 to recolour
// everything, while a late panel passes the former sizes to reach only its own entries.
void GameUIManager::ApplyColors(const ColorData& c, size_t firstText, size_t firstImage) {
    auto colour = [&](const std::string& member) {
        auto it = c.colors.find(member);
        return tool::HexcolorTofloat(it != c.colors.end() ? it->second : std::string());
    };
    // Only the colour changes: a text or picture keeps its alpha (a panel that is fading).
    auto apply = [](auto* g, eng::Color col) {
        col.a = g->color().a * col.a;
        g->SetColor(col);
    };
    for (size_t i = firstText; i < m_textList.size(); ++i)
        apply(m_textList[i].text, colour(m_textList[i].member));
    for (size_t i = firstImage; i < m_imageList.size(); ++i)
        apply(m_imageList[i].image, colour(m_imageList[i].member));
    // These two panels take colours through their own methods as well. BuildPanel fills the fields
    // before it applies colours, so either of them is reached even when it is the one being built
    // late.
    if (m_Purchase)
        m_Purchase->SetTextColor(colour("StoreName"), colour("StoreBut"), colour("StoreNum"),
                                 colour("StoreVideo"));
    if (m_levelSelect) m_levelSelect->SetTextColor(colour("LevelChoose"), colour("LevelPage"));
}

// --- button handlers -------------------------------------------------------------------------

void GameUIManager::OnClickNextLevel() {
    auto* data = GameDataManager::Instance();
    auto* play = GamePlayManager::Instance();
    // Comes first, so the calls below read whatever level it leaves in the data.
    data->ComingNextLevel();
    data->SelectLevel(data->GameLevel());
    GameLevelManger::Instance()->RefreshLevelData(data->GameLevel());
    data->InitCurLevelData();
    play->Show();
    play->RefreshInitInfo();
    // The start is handed over as the close callback, so it depends on a panel in the closing
    // order being shown at this moment.
    CloseCurrentPanel([] { GamePlayManager::Instance()->GameStartForWait(); }, 0);
}

void GameUIManager::OnClickOpenLevelSelect() {
    // Level select is opened from the close callback and not right here, so it follows the closing
    // of the panel that is shown.
    CloseCurrentPanel(
        [this] {
            OpenLevelSelectPanel(nullptr, 0);
            GAEvent::Instance()->StopFetchAd();
        },
        0);
}

void GameUIManager::OnClickOpenMessageBox() {
    if (GameDataManager::Instance()->LevelUnlock() != 0) return;
    OpenMessageBox(EMessageType::UnlockBox);
}

void GameUIManager::OnclickOpenMessionHelp() {
    // In the course level the button does nothing, and the game state stays as it is.
    if (GameDataManager::Instance()->IsLevelCourse()) return;
    // Play is paused and the hit text hidden before the help box opens over them.
    GamePlayManager::Instance()->ChangeState(GameState::Pause);
    GamePlayManager::Instance()->HideHitTextTweener();
    OpenMessageBox(EMessageType::Help);
}
