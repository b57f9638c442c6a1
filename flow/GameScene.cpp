/*
 * Assembles the game's node tree and then starts it. Create puts the service components on one
 * host node, loads the board layout and hands the services their nodes, templates and timings; it
 * then builds the panels, effects and ad surfaces, and runs the widget passes over the finished
 * trees. StartUp runs the controller's set-up before it gives the ad bridge its services. The
 * order matters, because later steps reach components and nodes that earlier ones made. A missing
 * settings file or layout is logged and the build goes on.
 */
#include "flow/GameScene.h"

#include <vector>

#include "ads/AdManager.h"
#include "ads/GAEvent.h"
#include "ads/LocalAdNetwork.h"
#include "board/BricksFactoryManager.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/ItemManager.h"
#include "board/MoneyManager.h"
#include "board/ScoreHitManager.h"
#include "board/SiteFactoryManager.h"
#include "core/DebugTool.h"
#include "core/GameConstant.h"
#include "core/JsonFields.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "flow/PlayEventRouter.h"
#include "fx/AudioManager.h"
#include "fx/EffectManager.h"
#include "fx/LayoutWidgets.h"
#include "fx/MoneyAnimManager.h"
#include "fx/ShakeManager.h"
#include "fx/TextTweener.h"
#include "localization/LocalizationWidgets.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"

namespace {

// The values that ApplyPulse copies into a TextTweener. The defaults give a range of the single
// value 1 and a step of 0.
struct PulseSettings {
    float min = 1;
    float max = 1;
    float step = 0;
};
PLK_JSON_RECORD(PulseSettings, min, max, step)

// Values the board screen's templates and widgets carry, kept beside its layout.
struct BoardSettings {
    float brickTime = 0.5f;
    float coinTime = 1.0f;
    float scorePopupTime = 1.0f;
    // Read as a list of any length; Create takes x, y and z from its first three entries and uses
    // 0 for those not given.
    std::vector<float> scorePopupOffset;
    PulseSettings hitText;
    PulseSettings levelUpText;
};
PLK_JSON_RECORD(BoardSettings, brickTime, coinTime, scorePopupTime, scorePopupOffset, hitText,
                levelUpText)

BoardSettings ReadSettings(eng::Engine& engine) {
    // Starts with the built-in values, so both early returns below hand back a complete set.
    BoardSettings s;
    auto text = engine.resources().LoadText(GameScene::kBoardSettings);
    if (!text) {
        DebugTool::Warn("board settings missing; the built-in timings are used");
        return s;
    }
    auto doc = eng::ParseJson(*text, /*allowComments=*/true);
    // A failed parse shows as a discarded value. The object test is separate, because a bare list
    // or number is valid JSON but has no named fields to fill from.
    if (doc.is_discarded() || !doc.is_object()) {
        DebugTool::Warn("board settings are not a JSON object; the built-in timings are used");
        return s;
    }
    PlkJsonFill(doc, s);
    return s;
}

void ApplyPulse(TextTweener* t, const PulseSettings& p) {
    if (!t) return;
    t->m_MinValue = p.min;
    t->m_MaxValue = p.max;
    t->m_ChangeValue = p.step;
}

// Looks a name up in the whole tree under root. A null root counts as not found, so the result is
// null plus a warning naming the element, and the caller must allow for null.
eng::Node* Need(eng::Node* root, const char* name) {
    eng::Node* n = root ? root->FindDeep(name) : nullptr;
    if (!n) DebugTool::WarnFormat("board layout: no element \"{0}\"", {name});
    return n;
}

// Returns the host's existing T or adds one, so attaching twice to a node does not make a second
// component. A null host gives null, which lets a failed Need pass straight through to the
// caller's test.
template <class T>
T* Attach(eng::Node* host) {
    if (!host) return nullptr;
    if (T* t = host->GetComponent<T>()) return t;
    return host->AddComponent<T>();
}

}  // namespace

namespace GameScene {

Handles Create(eng::Engine& engine) {
    Handles h;
    eng::Scene& scene = engine.scene();
    h.main = scene.Find("Main");
    // From here on the host is not null, so the services attached to it below are used without a
    // null test.
    if (!h.main) h.main = scene.CreateNode("Main");
    // The services run first every frame, in this order.
    Attach<GameManager>(h.main);
    Attach<PlayEventRouter>(h.main);
    if (auto* config = Attach<ConfigeManager>(h.main))
        config->m_ApplySkin = [](SkinType type) { GameManager::Instance()->UseSkin(type, true); };
    Attach<GameDataManager>(h.main);
    Attach<GameLevelManger>(h.main);
    Attach<ItemManager>(h.main);
    // This pointer and the play, effects and coins ones are kept because the wiring further down
    // fills those services in.
    auto* money = Attach<MoneyManager>(h.main);
    auto* play = Attach<GamePlayManager>(h.main);
    Attach<GameUIManager>(h.main);
    Attach<AudioManager>(h.main);
    auto* effects = Attach<EffectManager>(h.main);
    auto* coins = Attach<MoneyAnimManager>(h.main);
    Attach<GAEvent>(h.main);
    Attach<AdManager>(h.main);

    h.board = eng::LoadLayout(engine, kBoardLayout, nullptr);
    if (!h.board) {
        DebugTool::Error("board layout missing: the game has no board screen");
        // An empty node stands in, so that h.board can still be dereferenced below; each element
        // looked up under it is then reported missing.
        h.board = scene.CreateNode("m_Content");
    }
    const BoardSettings settings = ReadSettings(engine);
    // The board shakes, not the screen: the background and the top bar stay still.
    eng::Node* anchor = Need(h.board, "BoardAnchor");
    // Without the anchor the shaker goes on the services' host, so the component exists either
    // way.
    Attach<ShakeManager>(anchor ? anchor : h.main);

    if (auto* factory = Attach<BricksFactoryManager>(Need(h.board, "Bricks"))) {
        factory->m_brick = Need(h.board, "BrickTemplate");
        factory->m_Time = settings.brickTime;
    }
    if (auto* sites = Attach<SiteFactoryManager>(Need(h.board, "Sites"))) {
        sites->m_pre = Need(h.board, "SiteTemplate");
        // The site factory gets the address of the play service's own container, so that service
        // must outlive the factory's use of it.
        sites->m_Dic = &play->BricksDic();
    }
    if (auto* popups = Attach<ScoreHitManager>(Need(h.board, "ScorePopups"))) {
        popups->m_ScoreHit = Need(h.board, "ScoreHitTemplate");
        popups->m_time = settings.scorePopupTime;
        const auto& o = settings.scorePopupOffset;
        // Missing entries become 0: a list of [5, 40] gives {5, 40, 0}, and an empty list gives no
        // offset.
        popups->m_Offset = {o.size() > 0 ? o[0] : 0, o.size() > 1 ? o[1] : 0,
                            o.size() > 2 ? o[2] : 0};
    }
    money->m_Time = settings.coinTime;
    money->SetCoinNode(Need(h.board, "Money"));

    play->Bind(h.board);
    if (eng::Node* pause = Need(h.board, "PauseButton"))
        if (auto* b = pause->GetComponent<eng::Button>())
            b->SetOnClick([] { GameManager::Instance()->OnclickGamePause(); });
    if (eng::Node* help = Need(h.board, "HelpButton"))
        if (auto* b = help->GetComponent<eng::Button>())
            b->SetOnClick([] { GameUIManager::Instance()->OnclickOpenMessionHelp(); });
    // The interface over the board: every panel and the screen-wide widgets.
    eng::Node* ui = scene.CreateNode("UI");
    if (auto* screens = GameUIManager::Instance()) screens->BuildPanels(ui);
    // Over every panel: the fireworks of a won level still show as its result opens.
    if (eng::Node* fx = eng::LoadLayout(engine, EffectManager::kLayout, nullptr)) {
        // The first node belongs to the board's tree; the other four come from the effects layout
        // loaded over the panels.
        effects->Bind(Need(h.board, "Effects"), fx->Find("Burst"), fx->Find("Fireworks"),
                      fx->Find("Heart"), fx->Find("FireworksCalm"));
        auto text = [fx](const char* name) {
            // Null both when the element is missing, which Need reports, and when it carries no
            // Text, which passes without a warning here.
            eng::Node* n = Need(fx, name);
            return n ? n->GetComponent<eng::Text>() : nullptr;
        };
        coins->Bind(text("m_GetMoney"), text("m_Money"), text("m_HomeMoney"));
        coins->m_HomeShown = [] { return GameUIManager::Instance()->IsUIState(EUIWindow::Home); };
    } else
        DebugTool::Warn("effects layout missing: merges, best scores and continues show no effect");
    // The ad network's surfaces cover everything, panels included.
    LocalAdNetwork::Create(engine);
    // Pulses, badges, breathing buttons, spaced texts and the fit that the layouts ask for.
    LayoutWidgets::AttachAll(*h.board);
    LayoutWidgets::AttachAll(*ui);
    ApplyPulse(play->m_TextTweener, settings.hitText);
    ApplyPulse(play->m_LevelUpTweenr, settings.levelUpText);
    // The words of the board and of the panels built so far, in the player's language.
    LocalizationWidgets::AttachAll(scene.root());
    // A panel built later, when the game first needs it, gets the same.
    if (auto* screens = GameUIManager::Instance()) {
        // Set after BuildPanels has run: the panels made there are covered by the passes over
        // whole trees above, and those made later come through this hook, with widgets before
        // words as above.
        screens->m_PanelBuilt = [](eng::Node& top) {
            LayoutWidgets::AttachAll(top);
            LocalizationWidgets::AttachAll(top);
        };
        screens->m_PanelSetUp = [](eng::Node& top) { GameManager::Instance()->ReskinLate(top); };
    }
    return h;
}

// Needs the components that Create made, since it reaches them through their Instance calls and
// not through the handles.
void StartUp(eng::Engine& engine, const Handles&) {
    (void)engine;
    GameManager::Instance()->StartServices();
    // The ads load from the start; with the network switched off the driver is a
    // development host.
    if (AdManager* ads = AdManager::Instance()) {
        LocalAdNetwork* net = LocalAdNetwork::Instance();
        // The network must be both present and switched on. The bridge is given addresses of
        // objects reached through it, so these must live as long as the bridge uses them.
        if (net && net->SwitchedOn())
            ads->SetServices(&net->ads(), &net->video());
        else
            ads->SetServices(nullptr, nullptr);
        // Runs in both cases, and after SetServices, so the bridge already has its services, or
        // nulls, when it initialises.
        ads->InitAds();
    }
}

Handles Build(eng::Engine& engine) {
    Handles h = Create(engine);
    StartUp(engine, h);
    return h;
}

}  // namespace GameScene
