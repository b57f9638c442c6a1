#include "board/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/Next.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/SceneQuery.h"
#include "engine/Text.h"
#include "save/GameDataManager.h"

namespace {

// Band centres of the pointer-to-column rule: the bands are 101 wide around the middle.
constexpr float kBandWidth = 101;
// Where a shot is aimed: well inside the lower 80 % of the screen that takes presses.
constexpr float kAimViewportY = 0.3f;
// A guided tutorial shot: the middle of the accepted band (0.4..0.6, or 0.6..0.8 for the
// one shot of level 5 that goes into column 3).
constexpr float kGuidedViewportX = 0.5f;
constexpr float kGuidedViewportXRight = 0.7f;
// Game seconds to look at a panel before answering it, as a person would.
constexpr float kPanelSeconds = 1.0f;
// ... and to find an ad's close button once it shows.
constexpr float kAdSeconds = 0.5f;

// Buttons a player presses to get on with the game, by the panel they belong to, in order
// of preference. Only a shown, interactable button is pressed.
constexpr const char* kGoOnButtons[] = {
    "m_onclick",       // tutorial: "got it"
    "ContinueButton",  // speed-up announcement, pause panel
    "PopContinue",     // resume prompt: continue the stored game
};
constexpr const char* kGameOverButtons[] = {
    "GradeLater",     // the rating prompt over the result: later
    "NextButton",     // game over panel after a won level: the next level
    "RestartButton",  // game over panel
};
// A careful player continues with coins when it can afford the price, else after a video,
// else declines (the offer shows the coin or the video button, not both).
constexpr const char* kContinueOfferButtons[] = {
    "CoinContinue",   // continue for coins, only with enough of them
    "VideoContinue",  // continue after a video
    "CloseButton",    // decline
};

// The mission help's close button, which starts level 1's tutorial.
constexpr const char* kMissionHelpClose = "MessageBox/Box/CloseButton";
// The ad network's surfaces over the game (a full-screen ad or a rewarded video), if one
// shows: they take every press, so nothing under them is answered meanwhile.
bool AdOnScreen() {
    const eng::Node* ads = eng::Current().scene().Find("AdScreen");
    if (!ads || !ads->activeInHierarchy()) return false;
    for (const char* surface : {"Interstitial", "Video"})
        if (const eng::Node* n = ads->Find(surface); n && n->activeSelf()) return true;
    return false;
}

// Whether the shown coin continue's price, as its label shows it, is within the balance.
bool CanAffordCoinContinue() {
    const eng::Node* price = nullptr;
    eng::Scene::Visit(eng::Current().scene().root(), [&](eng::Node& n) {
        if (price || n.destroyed() || !n.activeInHierarchy()) return false;
        if (n.name() == "CoinContinue") price = n.FindDeep("Price");
        return !price;
    });
    const auto* label = price ? price->GetComponent<eng::Text>() : nullptr;
    const auto cost = label ? eng::ParseNumber<int>(label->text()) : std::nullopt;
    return cost && GameDataManager::Instance()->Money() >= *cost;
}

}  // namespace

eng::Vec2 Autoplayer::ColumnScreenPoint(int column) {
    eng::Engine& e = eng::Current();
    const eng::Scene& scene = e.scene();
    const float localX = (std::clamp(column, 0, 4) - 2) * kBandWidth;
    auto* play = GamePlayManager::HasInstance() ? GamePlayManager::Instance() : nullptr;
    const eng::Node* rect = play ? (play->m_Rect ? play->m_Rect : play->m_Canvas) : nullptr;
    float screenX;
    if (rect) {
        screenX = scene.WorldToScreen(rect->LocalToWorld({localX, 0})).x;
    } else {
        // No play canvas: it spans the screen, centred.
        screenX = scene.designSize().x / 2 + localX;
    }
    return {screenX, scene.designSize().y * kAimViewportY};
}

void Autoplayer::Tap(eng::Vec2 screen) {
    // Without a sink the player only watches (a replay of its own run): it decides and
    // counts exactly as it did, while the recorded input does the playing.
    if (sink_) sink_(0, screen);
    pressAt_ = screen;
    pendingRelease_ = 0;
}

bool Autoplayer::TapButtonNamed(const char* name) {
    eng::Vec2 screen;
    if (!eng::FindShownButton(eng::Current().scene(), name, screen)) return false;
    Tap(screen);
    return true;
}

AutoplayView Autoplayer::ReadView() const {
    AutoplayView v;
    auto* play = GamePlayManager::Instance();
    auto* data = GameDataManager::Instance();
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        auto it = play->BricksDic().find(c);
        if (it == play->BricksDic().end()) continue;
        auto& col = v.state.board[c];
        col.reserve(it->second.size());
        for (const Brick* b : it->second) col.push_back(b ? b->m_Number : 0);
    }
    v.state.downValue = play->DownValue();
    v.state.score = play->Score();
    for (const auto& [number, count] : play->BrickNumDic())
        if (const int k = MergeRules::ValueIndex(number); k >= 0) v.state.produced[k] = count;
    v.next = play->NextDisplay() ? play->NextDisplay()->Value() : 2;
    v.downSpeed = data->DownSpeed();
    v.params.hitValue = data->HitValue();
    v.params.combineValue = data->CombineValue();
    v.draws = data->ValueListRef();
    if (data->GameMode() == GameMode::Level && GameLevelManger::HasInstance()) {
        auto* levels = GameLevelManger::Instance();
        v.mission.type = static_cast<int>(levels->CurMission());
        v.mission.pairs = levels->MissionData();
    }
    return v;
}

void Autoplayer::Update(float dt) {
    if (!GamePlayManager::HasInstance()) return;
    // The second half of a tap: a release one frame after the press, where it was pressed.
    if (pendingRelease_ >= 0) {
        if (pendingRelease_-- == 0 && sink_) sink_(2, pressAt_);
        return;
    }
    // A careful player watches a video to its end and closes a full-screen ad as soon as
    // it may be closed (never the skip button): the close shows only then.
    bool adShown = false;
    if (!adProbe_ || !adProbe_(adShown)) adShown = AdOnScreen();
    if (adShown) {
        adTime_ += dt;
        if (adTime_ >= kAdSeconds && TapButtonNamed("AdClose")) adTime_ = 0;
        return;
    }
    adTime_ = 0;
    auto* play = GamePlayManager::Instance();
    const int state = static_cast<int>(play->State());
    if (state != lastState_) {
        lastState_ = state;
        stateTime_ = 0;
    } else {
        stateTime_ += dt;
    }

    switch (play->State()) {
        case GameState::Handle:
        case GameState::StartWait: {
            if (stateTime_ < think_) return;
            const AutoplayView view = ReadView();
            const AutoplayBrain::Choice choice = brain_.Choose(view);
            Tap(ColumnScreenPoint(choice.column));
            ++shots_;
            stateTime_ = 0;
            return;
        }
        case GameState::CourseHandle:
        case GameState::LevelCourse: {
            if (stateTime_ < think_) return;
            // The guided shot: column 3 only for level 5's third shot.
            bool right = false;
            if (play->State() == GameState::LevelCourse && GameLevelManger::HasInstance()) {
                auto* levels = GameLevelManger::Instance();
                right =
                    GameDataManager::Instance()->GameLevel() == 5 && levels->CourseProcess() == 3;
            }
            const eng::Vec2 design = eng::Current().scene().designSize();
            Tap({design.x * (right ? kGuidedViewportXRight : kGuidedViewportX),
                 design.y * kAimViewportY});
            ++shots_;
            stateTime_ = 0;
            return;
        }
        case GameState::Pause:
            if (stateTime_ < kPanelSeconds) return;
            for (const char* name : kGoOnButtons)
                if (TapButtonNamed(name)) break;
            stateTime_ = 0;
            return;
        case GameState::ContinueWait:
            if (stateTime_ < kPanelSeconds) return;
            for (const char* name : kContinueOfferButtons) {
                if (std::string_view(name) == "CoinContinue" && !CanAffordCoinContinue()) continue;
                if (TapButtonNamed(name)) break;
            }
            stateTime_ = 0;
            return;
        case GameState::GameOver:
            if (!restart_ || stateTime_ < kPanelSeconds) return;
            for (const char* name : kGameOverButtons) {
                if (TapButtonNamed(name)) {
                    if (std::string_view(name) != "GradeLater") ++games_;
                    break;
                }
            }
            stateTime_ = 0;
            return;
        case GameState::None:
            // Home, or the loading screen before it: the mode the player came for.
            if (homeButton_.empty() || stateTime_ < kPanelSeconds) return;
            // Level 1 started before the level tutorial shows the mission help first.
            if (!TapButtonNamed(homeButton_.c_str())) TapButtonNamed(kMissionHelpClose);
            stateTime_ = 0;
            return;
        default:
            return;
    }
}
