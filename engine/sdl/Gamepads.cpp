/*
 * Turns SDL keyboard codes and game controller events into the engine's keys. Keyboard keys go
 * through a plain lookup that keeps no state, while controller events pass through Handle, which
 * queues presses and releases on the Input it is given. A pad enters the table on its "added"
 * event and leaves it on its "removed" event; in between, its entry remembers which directions the
 * stick is holding, so that each tilt gives one press and one release. Start has to succeed first,
 * as it brings up the SDL subsystem that the destructor shuts down.
 */
#include "engine/sdl/Gamepads.h"

#include <SDL2/SDL.h>

#include <string>

#include "engine/Log.h"

namespace eng::sdl {
namespace {

// The stick counts as tilted past half way and as back once under a third, so that a
// stick resting near the edge does not chatter.
constexpr int kTiltOn = 16384, kTiltOff = 10000;

std::optional<Key> KeyFromPadButton(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::PadB;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::PadStart;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::PadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::PadDown;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<Key> KeyFromSdl(int32_t keycode, uint16_t modifiers, bool repeat) {
    std::optional<Key> k;
    switch (keycode) {
        case SDLK_LEFT:
            k = Key::Left;
            break;
        case SDLK_RIGHT:
            k = Key::Right;
            break;
        case SDLK_UP:
            k = Key::Up;
            break;
        case SDLK_DOWN:
            k = Key::Down;
            break;
        // Either Shift key turns Tab into BackTab; the other keys ignore the modifiers.
        case SDLK_TAB:
            k = (modifiers & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
            break;
        case SDLK_SPACE:
            k = Key::Space;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            k = Key::Enter;
            break;
        case SDLK_ESCAPE:
            k = Key::Escape;
            break;
        default:
            // Digits are mapped by their distance from 1, so Key must keep Digit1 to Digit9 in a
            // row: SDLK_3 is 2 past SDLK_1 and gives Digit1 + 2. Zero lies outside both ranges and
            // gives no key.
            if (keycode >= SDLK_1 && keycode <= SDLK_9)
                k = static_cast<Key>(static_cast<int>(Key::Digit1) + (keycode - SDLK_1));
            else if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
                k = static_cast<Key>(static_cast<int>(Key::Digit1) + (keycode - SDLK_KP_1));
            break;
    }
    // Filtered after the lookup, so a held Enter, Space, Escape or digit acts once, on its first
    // press.
    if (k && repeat && *k != Key::Left && *k != Key::Right && *k != Key::Up && *k != Key::Down &&
        *k != Key::Tab && *k != Key::BackTab)
        return std::nullopt;
    return k;
}

bool Gamepads::Start() {
    // SDL counts subsystem starts, so a second call must not add one: the destructor quits only
    // once.
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::Warn(std::string("no gamepad support: ") + SDL_GetError());
        return false;
    }
    started_ = true;
    // Pads already plugged in arrive as "added" events too; opening is done there.
    return true;
}

Gamepads::~Gamepads() {
    // Controllers are closed while their subsystem is still running.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        log::Warn(std::string("gamepad: ") + SDL_GetError());
        return;
    }
    // The device index only serves to open the pad. Later events name it by instance id, so that
    // is the key of the table.
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (pads_.count(id)) {
        SDL_GameControllerClose(c);  // opened twice: the second reference goes
        return;
    }
    pads_[id] = Pad{c, 0};
    const char* name = SDL_GameControllerName(c);
    log::Info(std::string("gamepad plugged in: ") + (name ? name : "unnamed"));
}

void Gamepads::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            // Whatever it held is let go.
            const Key stickKeys[] = {Key::PadLeft, Key::PadRight, Key::PadUp, Key::PadDown};
            // The stick and the D-pad share these keys, so a direction the stick holds is released
            // here and once more in the loop below.
            for (int i = 0; i < 4; ++i)
                if (it->second.stick >> i & 1u) input.QueueKey({stickKeys[i], false});
            // Which buttons were down is not recorded, so every pad key gets a release, pressed or
            // not.
            for (Key k : {Key::PadA, Key::PadB, Key::PadStart, Key::PadLeft, Key::PadRight,
                          Key::PadUp, Key::PadDown})
                input.QueueKey({k, false});
            SDL_GameControllerClose(it->second.controller);
            pads_.erase(it);
            log::Info("gamepad unplugged");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto k = KeyFromPadButton(e.cbutton.button))
                input.QueueKey({*k, e.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) break;
            const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            if (!x && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
            // Bits 0/1 left/right, 2/3 up/down (SDL's y grows downwards).
            const int low = x ? 0 : 2;
            const Key keys[] = {x ? Key::PadLeft : Key::PadUp, x ? Key::PadRight : Key::PadDown};
            const int v = e.caxis.value;
            uint8_t& stick = it->second.stick;
            for (int side = 0; side < 2; ++side) {
                const int bit = low + side;
                // Each side is measured as a positive distance in its own direction. As an int,
                // even -32768 can be negated without overflow.
                const int along = side == 0 ? -v : v;
                const bool on = stick >> bit & 1u;
                // Between the two limits nothing changes: 20000 presses right, 12000 keeps it
                // held, 9000 releases it. A jump from -20000 to 20000 releases left and presses
                // right within one event.
                if (!on && along > kTiltOn) {
                    stick |= 1u << bit;
                    input.QueueKey({keys[side], true});
                } else if (on && along < kTiltOff) {
                    stick &= ~(1u << bit);
                    input.QueueKey({keys[side], false});
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace eng::sdl
