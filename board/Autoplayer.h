#pragma once
// The built-in player. It reads the board the way a person looks at the screen, decides
// where the next brick should go, and plays through the real input path: it queues pointer
// presses and releases that the engine delivers like a person's touches. It is used for
// soak tests, for checking that every level can be won, and as a demo.
//
// The component follows the play state every frame, answers the tutorial steps and the
// panels a player meets, and aims with AutoplayBrain (board/AutoplayBrain.h).
#include <cstdint>
#include <functional>
#include <string>

#include "board/AutoplayBrain.h"
#include "engine/Component.h"
#include "engine/Math.h"

// The component: one per game scene, on its own node. `pointer` receives the presses and
// releases it makes (kind 0 down, 1 move, 2 up; screen position in design pixels); the
// program routes them into the backend's input queue, exactly where a person's touches go.
class Autoplayer : public eng::Component {
public:
    using PointerSink = std::function<void(int kind, eng::Vec2 screen)>;
    void SetPointerSink(PointerSink sink) { sink_ = std::move(sink); }

    // Game seconds between a settled board and the press that aims the next shot.
    void SetThinkSeconds(float s) { think_ = s; }
    // Whether the player starts a new game from the game-over screen (soak tests) or stops
    // there (level checks).
    void SetRestartAfterGameOver(bool on) { restart_ = on; }
    // The home panel's button the player presses to start a game (its node name); empty:
    // the player waits at home.
    void SetHomeButton(std::string name) { homeButton_ = std::move(name); }

    // Tells whether a full-screen ad or a rewarded video shows over the game (they take every
    // press): sets `shown`, or returns false when it cannot tell. Without an answer the player
    // looks for their surfaces in the scene, which asked every frame costs more than the rest
    // of a frame in which nothing happens.
    using AdProbe = std::function<bool(bool& shown)>;
    void SetAdProbe(AdProbe probe) { adProbe_ = std::move(probe); }

    uint64_t shots() const { return shots_; }
    uint64_t games() const { return games_; }

    void Update(float dt) override;

    // Where a shot into `column` is aimed, in screen coordinates (design pixels): over the
    // column's band in the lower part of the screen.
    static eng::Vec2 ColumnScreenPoint(int column);

private:
    void Tap(eng::Vec2 screen);
    bool TapButtonNamed(const char* name);
    AutoplayView ReadView() const;

    PointerSink sink_;
    AdProbe adProbe_;
    std::string homeButton_ = "ClassicButton";
    AutoplayBrain brain_;
    float think_ = 0.2f;
    bool restart_ = true;
    float waited_ = 0;
    int pendingRelease_ = -1;  // frames until the release of a tap, -1 for none
    eng::Vec2 pressAt_{};
    int lastState_ = -1;
    float stateTime_ = 0;
    float adTime_ = 0;  // how long an ad has been on screen
    uint64_t shots_ = 0, games_ = 0;
};
