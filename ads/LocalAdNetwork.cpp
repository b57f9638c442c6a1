/*
 * Plays an ad service inside the game: loads take a configured time and may fail, and shows use
 * house pictures on the layout's surfaces. Ad objects are Slots registered with the network. A
 * load runs through StartLoad to a Loaded or Failed event; a show runs through ShowSurface and the
 * countdown in Update to Close or Skip, and both end in Finish, which posts Closed. m_Showing
 * holds the one full-screen slot. Events and timers are keyed by their slot, so dropping a slot
 * cancels what is still on its way.
 */
#include "ads/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/DebugTool.h"
#include "core/ReadJson.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EnumNames.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Layout.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

namespace {

enum class Event { Loaded, Failed, Opening, Closed, Rewarded };

// The house ads the network serves in turn: the game's other modes, its levels, its skins.
constexpr const char* kHouse[] = {"Classic", "Hard", "Levels", "Skins"};
// Their captions: the words the home panel's buttons use for them.
constexpr const char* kHouseCaption[] = {"CLASSIC", "HARD", "LEVELS", "SKINS"};

// A missing element is warned about, but a null parent is passed over in silence: a missing panel
// gives one warning and not one more for each of its children. Callers check for null, so a gap in
// the layout costs that element alone.
eng::Node* Child(eng::Node* n, const char* name) {
    eng::Node* c = n ? n->FindDeep(name) : nullptr;
    if (n && !c) DebugTool::WarnFormat("ads layout: no element \"{0}\"", {name});
    return c;
}
// Null when the element is missing, and also, without a warning, when it lacks the component.
template <class T>
T* Part(eng::Node* n, const char* name) {
    eng::Node* c = Child(n, name);
    return c ? c->GetComponent<T>() : nullptr;
}

}  // namespace

// One ad object of a service: a banner, a full-screen ad, the shared rewarded video, or the
// second service's placement. Its events arrive through the main-thread queue, and die with it.
struct LocalAdNetwork::Slot {
    Slot(LocalAdNetwork* n, Format f) : net(n), format(f) {
        if (net) net->Register(this);
    }
    virtual ~Slot() { Drop(); }
    // May run twice, from Destroy and again from the destructor; the second time net is null and
    // nothing is left to cancel. The timer stops first, so it cannot post an event after the queue
    // was cleared.
    void Drop() {
        if (eng::Engine* e = eng::Engine::CurrentOrNull()) e->routines().StopAll(this);
        eng::MainThreadQueue::Main().Cancel(this);
        if (net) net->Unregister(this);
        net = nullptr;
    }
    virtual eng::AdEvents* events() = 0;

    // Later, in a frame's timed-sequence step, as a service on another thread would call.
    void Post(Event e, std::string message = {}) {
        // The bare pointer holds because the post is keyed by this slot and Drop cancels by the
        // same key.
        eng::MainThreadQueue::Main().Post(this, [this, e, message] { Fire(e, message); });
    }
    void Fire(Event e, const std::string& message) {
        // The state changes before the handler runs, so a handler that asks IsLoaded gets the new
        // answer. Opening and Rewarded leave it alone.
        if (e == Event::Loaded) state = LoadState::Loaded;
        if (e == Event::Failed) state = LoadState::Failed;
        if (e == Event::Closed) state = LoadState::Idle;
        // The banner surface is updated before the handler, which may then hide it again through
        // Hide.
        if (format == Format::Banner && net) net->RefreshBanner();
        eng::AdEvents* ev = events();
        if (!ev) return;
        // A copy: the handler may destroy this very object (a new ad replaces the closed one).
        if (e == Event::Failed) {
            auto f = ev->failedToLoad;
            if (f) f(message);
            return;
        }
        std::function<void()> f = e == Event::Loaded    ? ev->loaded
                                  : e == Event::Opening ? ev->opening
                                  : e == Event::Closed  ? ev->closed
                                                        : ev->rewarded;
        if (f) f();
    }

    // Null after Drop and after the network's OnDestroy. Users check it first, so an ad object may
    // outlive the network.
    LocalAdNetwork* net;
    Format format;
    LoadState state = LoadState::Idle;
    bool visible = true;                                 // banners: shown once loaded until hidden
    std::function<void(eng::VideoShowResult)> onResult;  // the second service's show
};

namespace {

// Has no picture of its own: the network shows one banner node as long as some registered banner
// is loaded and visible.
class LocalBanner final : public eng::BannerAd, public LocalAdNetwork::Slot {
public:
    explicit LocalBanner(LocalAdNetwork* n) : Slot(n, LocalAdNetwork::Format::Banner) {}
    ~LocalBanner() override { Destroy(); }
    // BannerAd has a data member named events and Slot a method of the same name; the cast picks
    // the member.
    eng::AdEvents* events() override { return &(static_cast<BannerAd*>(this)->events); }
    void Load(const eng::AdRequest&) override {
        if (net) net->StartLoad(this);
    }
    void Show() override { SetVisible(true); }
    void Hide() override { SetVisible(false); }
    void Destroy() override {
        // Drop clears net, so it is kept here for the refresh, which must come after the slot has
        // left the list or this banner would still count.
        LocalAdNetwork* n = net;
        Drop();
        if (n) n->RefreshBanner();
    }

private:
    void SetVisible(bool on) {
        visible = on;
        if (net) net->RefreshBanner();
    }
};

class LocalInterstitial final : public eng::InterstitialAd, public LocalAdNetwork::Slot {
public:
    explicit LocalInterstitial(LocalAdNetwork* n) : Slot(n, LocalAdNetwork::Format::Interstitial) {}
    ~LocalInterstitial() override { Drop(); }
    eng::AdEvents* events() override { return &(static_cast<InterstitialAd*>(this)->events); }
    void Load(const eng::AdRequest&) override {
        if (net) net->StartLoad(this);
    }
    bool IsLoaded() const override { return state == LocalAdNetwork::LoadState::Loaded; }
    void Show() override {
        // A show without a loaded ad is ignored and raises no event.
        if (net && IsLoaded()) net->ShowSurface(this);
    }
    void Destroy() override { Drop(); }
};

class LocalRewarded final : public eng::RewardedVideoAd, public LocalAdNetwork::Slot {
public:
    explicit LocalRewarded(LocalAdNetwork* n) : Slot(n, LocalAdNetwork::Format::Video) {}
    eng::AdEvents* events() override { return &(static_cast<RewardedVideoAd*>(this)->events); }
    void Load(const eng::AdRequest&, const std::string&) override {
        // This object is reused for each load, so a second timer during a load would bring a
        // second outcome for it.
        if (net && state != LocalAdNetwork::LoadState::Loading) net->StartLoad(this);
    }
    bool IsLoaded() const override { return state == LocalAdNetwork::LoadState::Loaded; }
    void Show() override {
        if (net && IsLoaded()) net->ShowSurface(this);
    }
};

// Banners and full-screen ads are new objects owned by the caller; the rewarded video is a member
// handed out by reference and lives as long as this service.
class LocalAds final : public eng::AdsService {
public:
    explicit LocalAds(LocalAdNetwork* n) : net_(n), video_(n) {}
    void Initialize(const std::string& appId) override {
        DebugTool::LogFormat("local ad network: app {0}", {appId});
    }
    std::unique_ptr<eng::BannerAd> CreateBanner(const std::string&) override {
        return std::make_unique<LocalBanner>(net_);
    }
    std::unique_ptr<eng::InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<LocalInterstitial>(net_);
    }
    eng::RewardedVideoAd& RewardedVideo() override { return video_; }

private:
    LocalAdNetwork* net_;
    LocalRewarded video_;
};

// The second service keeps one placement loaded, and loads the next one after each show.
class LocalVideoAds final : public eng::VideoAdsService, public LocalAdNetwork::Slot {
public:
    explicit LocalVideoAds(LocalAdNetwork* n) : Slot(n, LocalAdNetwork::Format::Video2) {}
    eng::AdEvents* events() override { return &events_; }
    void Initialize(const std::string&, bool) override {
        // The service listens to its own events: a failed load and a close both lead to Reload,
        // which keeps it supplied without a request from the driver. The handlers are set before
        // the first load starts.
        events_.loaded = nullptr;
        events_.failedToLoad = [this](const std::string&) { Reload(); };
        events_.closed = [this] { Reload(); };
        Reload();
    }
    bool IsReady(const std::string& placement) const override {
        return (placement.empty() || placement == "rewardedVideo") &&
               state == LocalAdNetwork::LoadState::Loaded;
    }
    void Show(const std::string& placement,
              std::function<void(eng::VideoShowResult)> onResult) override {
        if (!net) return;
        // A show that cannot run still reports through the queue, not within this call. The cast
        // to Slot below gives the key that Drop cancels by; with two bases, the address of the
        // whole object can be another one.
        if (!IsReady(placement) || net->config(format).showFails) {
            // Owned by the slot, so that the result dies with it.
            eng::MainThreadQueue::Main().Post(static_cast<Slot*>(this), [onResult] {
                if (onResult) onResult(eng::VideoShowResult::Failed);
            });
            return;
        }
        // The parameter hides the member of the same name, hence the explicit this.
        this->onResult = std::move(onResult);
        net->ShowSurface(this);
    }

private:
    // A service of this kind keeps trying on its own; a failed load tries again after its
    // load time.
    void Reload() {
        if (net) net->StartLoad(this);
    }
    eng::AdEvents events_;
};

}  // namespace

// --- the network ------------------------------------------------------------------------------

LocalAdNetwork* LocalAdNetwork::Create(eng::Engine& engine) {
    eng::Node* root = eng::LoadLayout(engine, kLayout, nullptr);
    if (!root) {
        DebugTool::Error("ads layout missing: the ad network shows nothing");
        // A bare node keeps the network running: loads, events and counters work, while the
        // element pointers stay null.
        root = engine.scene().CreateNode("AdScreen");
    }
    return root->AddComponent<LocalAdNetwork>();
}

void LocalAdNetwork::Awake() {
    if (!s_Instance) s_Instance = this;
    if (auto c = ReadJson::GetT<LocalAdNetworkConfig>("LocalAdNetwork")) {
        // The order must follow Format, because configuration and counters are indexed by the
        // enum's number.
        m_Config = {c->banner, c->interstitial, c->video, c->video2};
        m_Captions = c->captionColors;
    } else {
        DebugTool::Warn("Json/LocalAdNetwork missing: every format fills after a second");
    }
    // Two slots register while these are built and stay for the network's life: the shared
    // rewarded video and the second service's placement.
    m_Ads = std::make_unique<LocalAds>(this);
    m_Video = std::make_unique<LocalVideoAds>(this);
    Bind();
}

void LocalAdNetwork::OnDestroy() {
    // The driver may outlive the surfaces at the end of a run: its ad objects go quiet.
    for (Slot* s : m_Slots) {
        if (eng::Engine* e = eng::Engine::CurrentOrNull()) e->routines().StopAll(s);
        eng::MainThreadQueue::Main().Cancel(s);
        // With net null, a later Drop does not call back into the destroyed network. Unregister is
        // not used here, since it would change the list during the loop.
        s->net = nullptr;
    }
    m_Slots.clear();
    if (s_Instance == this) s_Instance = nullptr;
}

void LocalAdNetwork::Bind() {
    eng::Node* root = node();
    m_Banner = Child(root, "Banner");
    // Panels are found before their parts, and parts are searched from their own panel, because
    // both panels contain an element named AdClose.
    m_Full = Child(root, "Interstitial");
    m_FullTimer = Part<eng::Text>(m_Full, "Timer");
    m_FullClose = Child(m_Full, "AdClose");
    m_VideoNode = Child(root, "Video");
    m_Countdown = Part<eng::Text>(m_VideoNode, "Countdown");
    m_Fill = Child(m_VideoNode, "Fill");
    m_Skip = Child(m_VideoNode, "AdSkip");
    m_SkipLabel = Part<eng::Text>(m_Skip, "Label");
    m_VideoClose = Child(m_VideoNode, "AdClose");
    auto hook = [](eng::Node* n, std::function<void()> f) {
        if (auto* b = n ? n->GetComponent<eng::Button>() : nullptr) b->SetOnClick(std::move(f));
    };
    hook(m_FullClose, [this] { Close(); });
    hook(m_VideoClose, [this] { Close(); });
    hook(m_Skip, [this] { Skip(); });
}

bool LocalAdNetwork::FullScreenShown() const {
    // A panel's own flag can be on while the whole ad screen is switched off, so the root is asked
    // first.
    if (!node()->activeInHierarchy()) return false;
    return (m_Full && m_Full->activeSelf()) || (m_VideoNode && m_VideoNode->activeSelf());
}

bool LocalAdNetwork::SwitchedOn() const {
    // A negative override means none is set; then the stored preference decides, and without one
    // ads are on.
    if (m_Override >= 0) return m_Override == 1;
    return eng::Current().prefs().GetInt(kSwitchKey, 1) != 0;
}

eng::AdsService& LocalAdNetwork::ads() {
    return *m_Ads;
}
eng::VideoAdsService& LocalAdNetwork::video() {
    return *m_Video;
}

void LocalAdNetwork::Register(Slot* s) {
    m_Slots.push_back(s);
}

void LocalAdNetwork::Unregister(Slot* s) {
    m_Slots.erase(std::remove(m_Slots.begin(), m_Slots.end(), s), m_Slots.end());
    // A slot that goes away while on screen takes its surface with it, so m_Showing does not point
    // to a dead object.
    if (m_Showing == s) HideSurface();
}

void LocalAdNetwork::StartLoad(Slot* slot) {
    const int f = static_cast<int>(slot->format);
    // Counts attempts, including those that fail.
    ++m_Loads[f];
    slot->state = LoadState::Loading;
    // The timer belongs to the slot, so Drop stops it. The wait is fixed now, but fill and message
    // are read when it ends, so a setting applied meanwhile still counts for this load. A negative
    // load time becomes 0.
    eng::Current().routines().After(
        std::max(0.f, m_Config[f].load),
        [this, slot, f] {
            // The fill is drawn from the network's own source, so ads never change the game's
            // draws.
            const float fill = m_Config[f].fill;
            // At 1 or above the ad is served and at 0 or below refused, both without a draw. With
            // a fill of 0.25, a draw of 0.1 serves it and a draw of 0.6 refuses it.
            const bool served = fill >= 1 || (fill > 0 && m_Served.Value() < fill);
            if (served)
                slot->Post(Event::Loaded);
            else
                slot->Post(Event::Failed, m_Config[f].message);
        },
        slot);
}

void LocalAdNetwork::ShowSurface(Slot* slot) {
    if (m_Showing) return;  // one full-screen surface at a time, as on a phone
    m_Showing = slot;
    // No longer Loaded, so IsLoaded is false from here until another load succeeds.
    slot->state = LoadState::Showing;
    const int f = static_cast<int>(slot->format);
    ++m_Shows[f];
    m_Length = m_Left = std::max(0.f, m_Config[f].length);
    m_Ended = false;
    if (slot->format == Format::Interstitial) {
        m_Surface = Surface::Interstitial;
        PickPicture(m_Full, "HouseAd");
        SetBadge(m_Full);
        // The timer and the close button take turns: Update swaps them when the countdown ends.
        // The panel is switched on last, already in its starting state.
        if (m_FullClose) m_FullClose->SetActive(false);
        if (m_FullTimer) m_FullTimer->node()->SetActive(true);
        if (m_Full) m_Full->SetActive(true);
    } else {
        m_Surface = slot->format == Format::Video ? Surface::Video : Surface::Video2;
        PickPicture(m_VideoNode, "HouseAd");
        SetBadge(m_VideoNode);
        if (m_SkipLabel) m_SkipLabel->SetText(Localization::instance()->GetLable("SKIP", 0));
        if (m_Skip) m_Skip->SetActive(true);
        if (m_VideoClose) m_VideoClose->SetActive(false);
        if (m_Fill) m_Fill->SetLocalScale(eng::Vec3{0, 1, 1});
        if (m_VideoNode) m_VideoNode->SetActive(true);
    }
    // Writes the first countdown and bar before any time passes, and gives an ad of length 0 its
    // close button at once. It needs m_Surface, m_Left and m_Ended set above.
    Update(0);
    slot->Post(Event::Opening);
}

// Clears only the network's side. The slot's state and events are left to the caller, so
// Unregister can use this without a Closed event.
void LocalAdNetwork::HideSurface() {
    if (m_Full) m_Full->SetActive(false);
    if (m_VideoNode) m_VideoNode->SetActive(false);
    m_Surface = Surface::None;
    m_Showing = nullptr;
    m_Left = 0;
}

bool LocalAdNetwork::TakesThePointer() const {
    if (m_Showing) return true;
    const eng::Input& in = eng::Current().input();
    // The owner of a press is decided when it begins and kept through the release, so a drag that
    // starts on the banner and leaves it still belongs to the banner. It is forgotten once the
    // pointer is neither held nor released.
    if (in.pressed()) {
        const eng::Vec2 world = eng::Current().scene().ScreenToWorld(in.screenPosition());
        m_PressOnBanner = bannerShown() && m_Banner->ContainsWorldPoint(world);
    } else if (!in.held() && !in.released()) {
        m_PressOnBanner = false;
    }
    return m_PressOnBanner;
}

void LocalAdNetwork::Update(float dt) {
    if (!m_Showing) return;
    // The countdown stands still while the app is away and goes on from the same value.
    if (!m_Away) m_Left = std::max(0.f, m_Left - dt);
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only at the end.
    const int secs = static_cast<int>(std::ceil(m_Left));
    if (m_Surface == Surface::Interstitial) {
        if (m_FullTimer) m_FullTimer->SetText(std::to_string(secs));
        if (m_Left <= 0 && m_FullClose && !m_FullClose->activeSelf()) {
            m_FullClose->SetActive(true);
            if (m_FullTimer) m_FullTimer->node()->SetActive(false);
        }
        return;
    }
    if (m_Countdown) m_Countdown->SetText(std::to_string(secs));
    if (m_Fill) {
        // With a length of 10 and 4 left, the bar stands at 0.6. A length of 0 gives a full bar
        // and avoids the division.
        const float done = m_Length > 0 ? 1 - m_Left / m_Length : 1;
        m_Fill->SetLocalScale(eng::Vec3{done, 1, 1});
    }
    if (m_Left <= 0 && !m_Ended) {
        // Watched to the end: the reward is granted now; closing only ends the show.
        m_Ended = true;
        // Only the first service grants by event; the second gets its result from Finish.
        if (m_Surface == Surface::Video) m_Showing->Post(Event::Rewarded);
        if (m_Skip) m_Skip->SetActive(false);
        if (m_VideoClose) m_VideoClose->SetActive(true);
    }
}

bool LocalAdNetwork::canClose() const {
    return m_Showing && m_Left <= 0;
}

bool LocalAdNetwork::Close() {
    if (!canClose()) return false;
    Finish(eng::VideoShowResult::Finished);
    return true;
}

bool LocalAdNetwork::Skip() {
    // Skipping is for videos that have not ended; afterwards Close is the way out. No Rewarded
    // event was posted by then, so the first service's driver sees a close without a reward.
    if (!m_Showing || m_Surface == Surface::Interstitial || m_Ended) return false;
    Finish(eng::VideoShowResult::Skipped);
    return true;
}

void LocalAdNetwork::Finish(eng::VideoShowResult result) {
    // Slot and surface are read first, because HideSurface clears both.
    Slot* slot = m_Showing;
    const Surface was = m_Surface;
    HideSurface();
    if (was == Surface::Video2) {
        auto done = std::move(slot->onResult);
        slot->onResult = nullptr;
        slot->state = LoadState::Idle;
        // Posted before Closed, so the second service reports the result before its closed handler
        // starts the next load.
        eng::MainThreadQueue::Main().Post(slot, [done, result] {
            if (done) done(result);
        });
    }
    slot->Post(Event::Closed);
}

void LocalAdNetwork::OnApplicationFocus(bool focused) {
    m_Away = !focused;
}

void LocalAdNetwork::OnApplicationPause(bool paused) {
    m_Away = paused;
}

void LocalAdNetwork::RefreshBanner() {
    bool on = false;
    // Worked out from the registered slots each time rather than switched, so it stays right when
    // one banner replaces another: the old one has left the list and the new one does not count
    // until it has loaded.
    for (const Slot* s : m_Slots)
        if (s->format == Format::Banner && s->state == LoadState::Loaded && s->visible) on = true;
    // Returning when nothing changes also keeps the picture, which moves on only when the banner
    // appears.
    if (!m_Banner || m_Banner->activeSelf() == on) return;
    if (on) PickPicture(m_Banner, "HouseBanner");
    if (on) SetBadge(m_Banner);
    m_Banner->SetActive(on);
}

bool LocalAdNetwork::bannerShown() const {
    return m_Banner && m_Banner->activeSelf();
}

LocalAdNetwork::LoadState LocalAdNetwork::state(Format f) const {
    // The newest object of the format speaks for it (a banner or a full-screen ad is
    // replaced by each request).
    for (auto it = m_Slots.rbegin(); it != m_Slots.rend(); ++it)
        if ((*it)->format == f) return (*it)->state;
    return LoadState::Idle;
}

void LocalAdNetwork::PickPicture(eng::Node* surface, const char* prefix) {
    if (!surface) return;
    // One counter serves the banner and both panels. It wraps by the remainder: counts 0 to 3 take
    // the four entries and 4 takes the first again. Picture and caption share the index, so the
    // two lists must keep the same order.
    const size_t house = static_cast<size_t>(m_House++) % std::size(kHouse);
    // The name is joined from both parts, as in "HouseAd" + "Hard". If no such sprite exists, the
    // former picture stays.
    if (auto* picture = Part<eng::Image>(surface, "Picture"))
        if (eng::SpritePtr sp =
                ConfigeManager::Instance()->GetSpriteByName(std::string(prefix) + kHouse[house]))
            picture->SetSprite(std::move(sp));
    auto* caption = Part<eng::Text>(surface, "Caption");
    if (!caption) return;
    caption->SetText(Localization::instance()->GetLable(kHouseCaption[house], 0));
    const SkinType skin = GameDataManager::Instance()->UseSkinType();
    const std::string* colour = skin == SkinType::NIGHT     ? &m_Captions.NIGHT
                                : skin == SkinType::Crop    ? &m_Captions.Crop
                                : skin == SkinType::Crystal ? &m_Captions.Crystal
                                : skin == SkinType::Flat    ? &m_Captions.Flat
                                                            : &m_Captions.DAY;
    // A colour that cannot be parsed leaves the caption as it was. Skins without a case above use
    // the DAY colour.
    if (auto c = eng::ParseHexColor(*colour)) caption->SetColor(*c);
}

void LocalAdNetwork::SetBadge(eng::Node* surface) {
    auto* badge = surface ? Part<eng::Image>(surface, "Badge") : nullptr;
    if (!badge) return;
    const std::string lang = eng::Current().platform().SystemLanguage();
    // The exact match comes first, since "zh-Hant" also begins with "zh". So "zh-Hans" gives the
    // simplified badge, and a language that does not begin with "zh" the English one.
    const char* member = lang == "zh-Hant"          ? "ChineseTraditional"
                         : lang.rfind("zh", 0) == 0 ? "ChineseSimplified"
                                                    : "English";
    if (eng::SpritePtr sp =
            ConfigeManager::Instance()->GetSpriteByName(std::string("AdBadge_") + member))
        badge->SetSprite(std::move(sp));
}

bool LocalAdNetwork::Apply(const std::string& setting, std::string& error) {
    // For "video:fill=0.5" the colon is at 5 and the equals sign at 10, which gives "video",
    // "fill" and "0.5". The first of each sign is used, so a message may contain more of them. A
    // false return leaves the configuration unchanged.
    const auto colon = setting.find(':');
    const auto eq = setting.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon) {
        error = "an ad setting is FORMAT:KEY=VALUE, got '" + setting + "'";
        return false;
    }
    const std::string format = setting.substr(0, colon);
    const std::string key = setting.substr(colon + 1, eq - colon - 1);
    const std::string value = setting.substr(eq + 1);
    int f = -1;
    // Uses the same names as the lists at the end, so a format is written here as it is printed;
    // the bound is the number of formats.
    for (int i = 0; i < 4; ++i)
        if (format == Name(static_cast<Format>(i))) f = i;
    if (f < 0) {
        error = "ad format '" + format + "' is not banner, interstitial, video or video2";
        return false;
    }
    LocalAdFormat& c = m_Config[f];
    // Taken before the number check, because its value is free text and may be empty.
    if (key == "message") {
        c.message = value;
        return true;
    }
    const auto number = eng::ParseNumber<double>(value);
    if (!number || !std::isfinite(*number) || *number < 0) {
        error = "ad setting " + key + " wants a number from 0, got '" + value + "'";
        return false;
    }
    // The range is part of each condition, so a known key with a value out of range, such as
    // fill=2, ends in the last branch, whose text lists the keys and the allowed values.
    if (key == "fill" && *number <= 1) {
        c.fill = static_cast<float>(*number);
    } else if ((key == "load" || key == "length") && *number <= 1e6) {
        (key == "load" ? c.load : c.length) = static_cast<float>(*number);
    } else if (key == "fails" && (*number == 0 || *number == 1)) {
        c.showFails = *number == 1;
    } else {
        error = "ad setting '" + key + "=" + value +
                "': keys are fill (0..1), load, length (seconds), message, fails (0 or 1)";
        return false;
    }
    return true;
}

namespace {

// A name's position is the enum's number, so the lists must follow the order of the enumerators;
// Apply also finds its format by them.
constexpr eng::EnumNames<LocalAdNetwork::Format, 4> kFormatNames{
    {"banner", "interstitial", "video", "video2"}};
constexpr eng::EnumNames<LocalAdNetwork::LoadState, 5> kLoadStateNames{
    {"idle", "loading", "loaded", "failed", "showing"}};
constexpr eng::EnumNames<LocalAdNetwork::Surface, 4> kSurfaceNames{
    {"none", "interstitial", "video", "video2"}};

// The names are literals, so a found one ends where a C string does.
const char* CName(std::string_view name) {
    // An empty view may hold a null pointer; giving "" lets callers compare or print the result
    // without a check.
    return name.empty() ? "" : name.data();
}

}  // namespace

const char* LocalAdNetwork::Name(Format f) {
    return CName(kFormatNames.Name(f));
}

const char* LocalAdNetwork::Name(LoadState s) {
    return CName(kLoadStateNames.Name(s));
}

const char* LocalAdNetwork::Name(Surface s) {
    return CName(kSurfaceNames.Name(s));
}
