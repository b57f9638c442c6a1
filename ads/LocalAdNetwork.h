#pragma once
// Our own ad network, served in the game's window: a banner strip at the bottom, full-screen
// house ads that can be closed after a few seconds, and rewarded videos with a countdown and
// a skip button (skipping before the end earns nothing). It is both ads services the driver
// talks to: the first (banner, full-screen, rewarded video) and the second video service.
//
// Every load succeeds or fails, after a while, by its format's configuration (fill rate,
// load time, failure message; Json/LocalAdNetwork, then the run's settings), and every event
// reaches the driver through the main-thread queue in a later frame, as a real service's
// would. The surfaces take the pointer while they show: the game under them gets none. While
// the app is paused or in the background the countdowns stand still.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/JsonFields.h"
#include "engine/AdsService.h"
#include "engine/Component.h"
#include "engine/Random.h"

namespace eng {
class Engine;
class Node;
class Text;
class Image;
}  // namespace eng

struct LocalAdFormat {
    float fill = 1;    // chance that a load is served, 0..1
    float load = 1;    // seconds a load takes
    float length = 5;  // full-screen: seconds before it can be closed; video: its length
    std::string message = "no fill";  // the failure a load without fill reports
    bool showFails = false;           // second video service: showing fails
};
PLK_JSON_RECORD(LocalAdFormat, fill, load, length, message, showFails)

// The house ads' captions in each skin's text colour (the caption strips are in its panel
// colour).
struct LocalAdCaptionColors {
    std::string DAY, NIGHT, Crop, Crystal, Flat;
};
PLK_JSON_RECORD(LocalAdCaptionColors, DAY, NIGHT, Crop, Crystal, Flat)

struct LocalAdNetworkConfig {
    LocalAdFormat banner;
    LocalAdFormat interstitial;
    LocalAdFormat video;
    LocalAdFormat video2;
    LocalAdCaptionColors captionColors;
};
PLK_JSON_RECORD(LocalAdNetworkConfig, banner, interstitial, video, video2, captionColors)

class LocalAdNetwork : public eng::Component {
public:
    static constexpr const char* kLayout = "layouts/Ads";
    // Preference: 0 switches the network off for every run on that store.
    static constexpr const char* kSwitchKey = "ADNETWORK";

    enum class Format { Banner = 0, Interstitial = 1, Video = 2, Video2 = 3 };
    enum class LoadState { Idle, Loading, Loaded, Failed, Showing };
    enum class Surface { None, Interstitial, Video, Video2 };

    // Builds the surfaces over everything on screen, with the network on them, configured
    // from Json/LocalAdNetwork.
    static LocalAdNetwork* Create(eng::Engine& engine);
    // The network of this run (null when none was built).
    static LocalAdNetwork* Instance() { return s_Instance; }

    // Whether the driver should use the network: the preference unless the run said.
    bool SwitchedOn() const;
    void SetSwitch(bool on) { m_Override = on ? 1 : 0; }

    // "FORMAT:KEY=VALUE": FORMAT banner, interstitial, video or video2; KEY fill (0..1), load
    // and length (seconds), message (text) or fails (0 or 1). False with a message otherwise.
    bool Apply(const std::string& setting, std::string& error);
    LocalAdFormat& config(Format f) { return m_Config[static_cast<int>(f)]; }

    eng::AdsService& ads();
    eng::VideoAdsService& video();

    // --- what the player sees and does -------------------------------------------------
    Surface surface() const { return m_Surface; }
    bool bannerShown() const;
    LoadState state(Format f) const;
    // Load attempts and shows since the start, per format.
    int loads(Format f) const { return m_Loads[static_cast<int>(f)]; }
    int shows(Format f) const { return m_Shows[static_cast<int>(f)]; }
    // The full-screen ad may be closed, or the video has played to its end.
    bool canClose() const;
    // Whether the full-screen ad's or the video's surface shows over the game.
    bool FullScreenShown() const;
    // Seconds until the full-screen ad may be closed or the video ends.
    float remaining() const { return m_Left; }
    // Whether the pointer is the ads' now: a full-screen surface shows, or the press under
    // way began on the banner. The game takes no shot then.
    bool TakesThePointer() const;
    // The close button's press: false when it does not show yet.
    bool Close();
    // The video's skip button: false when no video plays or it has ended.
    bool Skip();

    static const char* Name(Format f);
    static const char* Name(LoadState s);
    static const char* Name(Surface s);

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

    // --- for the service objects (LocalAdNetwork.cpp) ------------------------------------
    struct Slot;
    void Register(Slot* s);
    void Unregister(Slot* s);
    // Loads `slot`: after its format's load time it is served or fails by the fill rate.
    void StartLoad(Slot* slot);
    void ShowSurface(Slot* slot);
    void RefreshBanner();

private:
    // The surface on screen goes: the second service hears `result`, the ad's own service that
    // it closed.
    void Finish(eng::VideoShowResult result);
    void Bind();
    void HideSurface();
    // The next house ad into `surface`'s Picture and Caption.
    void PickPicture(eng::Node* surface, const char* prefix);
    void SetBadge(eng::Node* surface);

    static inline LocalAdNetwork* s_Instance = nullptr;
    std::array<LocalAdFormat, 4> m_Config{};
    LocalAdCaptionColors m_Captions;
    std::array<int, 4> m_Loads{};
    std::array<int, 4> m_Shows{};
    int m_Override = -1;  // -1: the preference says
    eng::Random m_Served{0x5eed};
    int m_House = 0;  // which house ad comes next

    std::unique_ptr<eng::AdsService> m_Ads;
    std::unique_ptr<eng::VideoAdsService> m_Video;
    std::vector<Slot*> m_Slots;

    Surface m_Surface = Surface::None;
    Slot* m_Showing = nullptr;
    float m_Left = 0;
    float m_Length = 0;
    bool m_Ended = false;
    bool m_Away = false;                   // the app is paused or in the background
    mutable bool m_PressOnBanner = false;  // the press under way began on the banner

    eng::Node* m_Banner = nullptr;
    eng::Node* m_Full = nullptr;
    eng::Text* m_FullTimer = nullptr;
    eng::Node* m_FullClose = nullptr;
    eng::Node* m_VideoNode = nullptr;
    eng::Text* m_Countdown = nullptr;
    eng::Node* m_Fill = nullptr;
    eng::Node* m_Skip = nullptr;
    eng::Text* m_SkipLabel = nullptr;
    eng::Node* m_VideoClose = nullptr;
};
