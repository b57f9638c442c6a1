#pragma once
// Keys and gamepads of the window, as the engine's keys: the keyboard's keys by what they
// are, a game controller's buttons and left stick as the pad's keys (SDL's game controller
// mapping, so any pad it knows has its A, B and Start where a player expects them). Pads
// may come and go while the game runs.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/Input.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace eng::sdl {

// A keyboard key (SDL keycode and modifiers) as an engine key, if the game uses it. `repeat`
// is a key held down: only the keys that walk (arrows, Tab) repeat.
std::optional<Key> KeyFromSdl(int32_t keycode, uint16_t modifiers, bool repeat);

class Gamepads {
public:
    // Starts SDL's game controller support and opens the pads already plugged in; false
    // when it cannot start (there is then no pad input).
    bool Start();
    ~Gamepads();

    // A controller event: plugging in and out, buttons, the stick. Others are ignored.
    void Handle(const SDL_Event& e, Input& input);
    int count() const { return static_cast<int>(pads_.size()); }

private:
    void Open(int deviceIndex);
    struct Pad {
        SDL_GameController* controller = nullptr;
        uint8_t stick = 0;  // which of left, right, up, down the stick is tilted to
    };
    std::unordered_map<int32_t, Pad> pads_;  // by joystick instance id
    bool started_ = false;
};

}  // namespace eng::sdl
