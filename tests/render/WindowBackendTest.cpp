// The window backend, run on SDL's dummy video and audio drivers: when it draws, how mouse,
// touch and window events reach the engine, captures, sound and rumble.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/OpacityGroup.h"
#include "engine/sdl/Desktop.h"
#include "engine/sdl/Gamepads.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/WindowPlace.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using render_test::Near;

// Writes each lifecycle callback down as one word, in order of arrival. Tests compare the whole
// list, so a doubled or swapped callback fails as surely as an absent one.
struct LifecycleLog : eng::Component {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
};

// Runs a real engine on an SdlBackend with a 450 x 800 window, while the platform is a recording
// one. The scene starts as one red image of 640 x 1136 design pixels. The Push helpers only queue
// SDL events; nothing reaches the engine until the next Step.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::UseDummyDrivers();
        auto b = eng::sdl::SdlBackend::Create({"test", 450, 800});
        // A skip here leaves engine_ null. The test body does not run, but TearDown still does,
        // and resetting a null pointer is harmless.
        if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
        // The plain pointer is taken before the backend moves into the engine. It stays usable
        // until TearDown destroys the engine, and so does image_.
        window_ = b.get();
        eng::EngineConfig config;
        config.platform = std::make_unique<eng::RecordingPlatform>();
        engine_ = std::make_unique<eng::Engine>(std::move(b), std::move(config));
        eng::Node* bg = engine_->scene().CreateNode("Bg");
        bg->SetSize({640, 1136});
        image_ = bg->AddComponent<eng::Image>();
        image_->SetColor({1, 0, 0, 1});
        // Events from opening the window are not part of any test.
        engine_->Step();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { engine_.reset(); }

    // x and y are window points from the top left corner, y growing downward. SDL_Event is a
    // union, so motion and button events are each filled through their own member. The motion's
    // button state stays zero.
    void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x, e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x, e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // x and y are fractions of the window, not points: 0.25 across means design x 160 of 640. The
    // id is SDL's own and may be any number; it is not the finger number the engine sees.
    void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void PushWindow(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(window_->window());
        SDL_PushEvent(&e);
    }

    std::unique_ptr<eng::Engine> engine_;
    eng::sdl::SdlBackend* window_ = nullptr;
    eng::Image* image_ = nullptr;
};

// Counts frames against the one drawn in SetUp. Two steps with nothing changed add none, a new
// colour adds one, and an exposed window adds one although the scene is the same as before.
TEST_F(Window, DrawsOnlyWhenTheSceneChangedOrTheWindowAsks) {
    const uint64_t first = window_->drawnFrames();
    EXPECT_GE(first, 1u);
    engine_->Step();
    engine_->Step();
    EXPECT_EQ(window_->drawnFrames(), first);
    image_->SetColor({0, 1, 0, 1});
    engine_->Step();
    EXPECT_EQ(window_->drawnFrames(), first + 1);
    PushWindow(SDL_WINDOWEVENT_EXPOSED);
    engine_->Step();
    EXPECT_EQ(window_->drawnFrames(), first + 2);
    // A deadline of now asks for no real wait. The call gives the last drawn frame its chance to
    // be shown before the counters are read.
    window_->WaitUntil(window_->Now());
    EXPECT_GE(window_->presentedFrames(), 2u);
    EXPECT_GE(window_->firstPresentTime(), 0);
}

TEST_F(Window, MousePointsBecomeDesignPixelsThroughTheLetterbox) {
    // 450 x 800 window: the canvas is 450 wide and 798.6 high, so one window point is
    // 1.422 design pixels; y flips to grow upward.
    PushMouse(SDL_MOUSEBUTTONDOWN, 225, 400);
    engine_->Step();
    // A reference, not a copy: the checks after each later Step read the new state through it.
    const eng::Input& in = engine_->input();
    EXPECT_TRUE(in.pressed());
    EXPECT_NEAR(in.screenPosition().x, 320, 1);
    EXPECT_NEAR(in.screenPosition().y, 568, 2);
    // The canvas is about one point shorter than the window, so the first and last window rows may
    // fall just beside its edge. The tolerance of 1 design pixel covers that at both ends.
    PushMouse(SDL_MOUSEMOTION, 0, 799);
    engine_->Step();
    // The motion event says nothing of a pressed button, so held must come from the earlier button
    // down and last until the button up.
    EXPECT_TRUE(in.held());
    EXPECT_NEAR(in.screenPosition().x, 0, 1);
    EXPECT_NEAR(in.screenPosition().y, 0, 1);
    PushMouse(SDL_MOUSEBUTTONUP, 450, 0);
    engine_->Step();
    EXPECT_TRUE(in.released());
    EXPECT_NEAR(in.screenPosition().x, 640, 1);
    EXPECT_NEAR(in.screenPosition().y, 1136, 1);
}

TEST_F(Window, MouseEventsMadeUpFromTouchAreIgnored) {
    // SDL can send a mouse event for a touch in addition to the finger event. Taking both would
    // handle one tap twice, so events with this mouse id have to be dropped.
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID);
    engine_->Step();
    EXPECT_FALSE(engine_->input().pressed());
}

// Traces three fingers: 1001 gets number 0 and 2002 gets 1; lifting 1001 frees 0, which 3003 then
// takes. Were numbers handed out by counting on, 3003 would be finger 2 and the single-touch input
// would not see it.
TEST_F(Window, FingersAreNumberedFromZeroByTheLowestFreeNumber) {
    eng::Input& in = engine_->input();
    in.SetMultiTouch(false);  // only finger 0 counts, as in the game
    PushFinger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f);
    engine_->Step();
    EXPECT_TRUE(in.pressed());
    PushFinger(SDL_FINGERDOWN, 2002, 0.2f, 0.2f);  // finger 1: not seen
    engine_->Step();
    // Pressed lasts one frame, so the first finger no longer sets it, and the second must not. The
    // position stays at 320 too; the second finger would have moved it to 0.2 * 640 = 128.
    EXPECT_FALSE(in.pressed());
    EXPECT_NEAR(in.screenPosition().x, 320, 1);
    PushFinger(SDL_FINGERUP, 1001, 0.5f, 0.5f);
    engine_->Step();
    EXPECT_TRUE(in.released());
    // The first finger left: a new one takes number 0 although finger 1 is still down.
    PushFinger(SDL_FINGERDOWN, 3003, 0.25f, 0.5f);
    engine_->Step();
    EXPECT_TRUE(in.pressed());
    EXPECT_NEAR(in.screenPosition().x, 160, 1);
}

// Two events are queued before a single Step on purpose: both must be handled in that frame, and
// in queue order. The list is compared once at the end, which also proves that the extra RESTORED
// added nothing.
TEST_F(Window, WindowEventsBecomeAppEvents) {
    auto* log = engine_->scene().CreateNode("Log")->AddComponent<LifecycleLog>();
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    engine_->Step();
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    engine_->Step();
    PushWindow(SDL_WINDOWEVENT_RESTORED);  // not minimised: no second resume
    engine_->Step();
    EXPECT_FALSE(engine_->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    engine_->Step();
    EXPECT_EQ(log->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "quit"}));
    EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(Window, GameTimeStandsStillWhileTheWindowIsMinimisedOrHidden) {
    auto* log = engine_->scene().CreateNode("Log")->AddComponent<LifecycleLog>();
    // One frame some real time after the last one; the game time it added.
    auto frame = [&] {
        const double before = engine_->time().time;
        // The real delay of 15 ms is what a running clock should add. The checks ask for more than
        // 10 ms, which leaves room for coarse timers.
        SDL_Delay(15);
        engine_->Step();
        return engine_->time().time - before;
    };
    // The result is dropped: this frame also counts the time spent since the step in SetUp.
    frame();
    EXPECT_GT(frame(), 0.01);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);  // behind another window: time goes on
    EXPECT_GT(frame(), 0.01);
    // Hiding and minimising have different event pairs but must act alike, so both go through the
    // same loop.
    const std::pair<Uint8, Uint8> aways[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                                             {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}};
    for (auto [away, back] : aways) {
        PushWindow(away);
        frame();  // the frame that learns of it counts the time before
        ASSERT_EQ(log->seen.back(), "pause");
        // An exact comparison is right here: a stopped clock gives the same double before and
        // after, and their difference is precisely zero.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(frame(), 0.0) << int(away);
        PushWindow(back);
        EXPECT_EQ(frame(), 0.0);  // the time away is not made up for
        ASSERT_EQ(log->seen.back(), "resume");
        EXPECT_GT(frame(), 0.01) << int(back);
    }
}

TEST_F(Window, CaptureReadsTheFrameOnScreen) {
    test_support::TempDir dir("plk-window");
    const fs::path file = dir / "shot.png";
    // Drawn this frame and not yet shown, then again after it was shown.
    image_->SetColor({0, 0, 1, 1});
    engine_->Step();
    ASSERT_TRUE(window_->Capture(file));
    auto png = render_test::LoadPicture(file);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.w, 450);
    EXPECT_EQ(png.h, 800);
    EXPECT_TRUE(Near(png.At(225, 400), {0, 0, 255, 255}, 1));
    // Shows the frame. SDL does not promise that the back buffer keeps its contents after that, so
    // the second capture checks that the picture can still be had without a scene change.
    window_->WaitUntil(window_->Now());
    ASSERT_TRUE(window_->Capture(file));
    png = render_test::LoadPicture(file);
    EXPECT_TRUE(Near(png.At(225, 400), {0, 0, 255, 255}, 1));
}

// The focus ring is scene content: the window draws it around the focused button, on top.
TEST_F(Window, TheFocusRingIsDrawnAroundTheFocusedButton) {
    eng::Node* dialog = engine_->scene().CreateNode("Dialog");
    dialog->AddComponent<eng::OpacityGroup>();
    for (const char* name : {"Yes", "No"}) {
        eng::Node* b = dialog->AddChild(name);
        b->SetSize({200, 100});
        // "Yes" is centred at x -150 and "No" at 150, so they span -250..-50 and 50..250 and leave
        // a gap of 100 between them.
        b->SetLocalPosition({name[0] == 'Y' ? -150.0f : 150.0f, 0, 0});
        b->AddComponent<eng::Image>()->SetColor({1, 1, 1, 1});
        b->AddComponent<eng::Button>();
    }
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&e);
    engine_->Step();
    // One Tab with nothing focused must land on the first button made, "Yes".
    ASSERT_EQ(engine_->focus().focused(), dialog->child(0));

    test_support::TempDir dir("plk-window");
    const fs::path file = dir / "focus.png";
    ASSERT_TRUE(window_->Capture(file));
    const auto png = render_test::LoadPicture(file);
    ASSERT_TRUE(png.ok());
    // Design pixels to the 450 x 800 window (the canvas fills it but for a pixel or two).
    auto at = [&](float wx, float wy) {
        // World to design pixels, then to picture pixels with y turned over, since the picture
        // counts rows from the top. World (-257, 0) is design (63, 568): column 63 * 450 / 640 =
        // 44, row 800 - 400 = 400.
        const eng::Vec2 s = engine_->scene().WorldToScreen({wx, wy});
        return png.Mean(static_cast<int>(s.x * 450 / 640), static_cast<int>(800 - s.y * 800 / 1136),
                        1);
    };
    const render_test::Rgba ring{255, 209, 51, 255};
    // "Yes" spans x -250..-50, y -50..50; the ring is 4 to 10 design pixels outside it.
    EXPECT_TRUE(Near(at(-257, 0), ring, 12)) << "left side";
    EXPECT_TRUE(Near(at(-150, 57), ring, 12)) << "top side";
    EXPECT_TRUE(Near(at(-43, -20), ring, 12)) << "right side";
    EXPECT_TRUE(Near(at(-150, 0), {255, 255, 255, 255}, 2)) << "the button itself";
    // The same spot above "No" as the top sample above "Yes". Red is the background, so only the
    // focused button has a ring.
    EXPECT_TRUE(Near(at(150, 57), {255, 0, 0, 255}, 2)) << "no ring around No";
}

TEST_F(Window, SoundPlaysFromTheResourcesAndMissingClipsAreReportedOnce) {
    // The engine hands out its audio by a general type; open and playingCount need the SDL class
    // itself.
    auto* audio = dynamic_cast<eng::sdl::SdlAudio*>(&engine_->audio());
    ASSERT_NE(audio, nullptr);
    if (!audio->open()) GTEST_SKIP() << "no dummy audio device";
    int warnings = 0;
    // Counts only warnings that name this clip, so other messages cannot disturb the result. The
    // lambda holds a reference to the local counter, so it must be taken out again before the test
    // ends.
    eng::log::SetSink([&](eng::log::Level l, std::string_view m) {
        if (l == eng::log::Level::Warning && m.find("Audio/none") != std::string_view::npos)
            ++warnings;
    });
    audio->Play("Audio/none", 1);
    audio->Play("Audio/none", 1);
    eng::log::SetSink({});
    EXPECT_EQ(warnings, 1);
    // More cues than channels: the oldest gives way, every channel stays busy.
    for (int i = 0; i < eng::sdl::SdlAudio::kChannels + 3; ++i) audio->Play("Audio/win", 0.5f);
    // Read straight after the loop, while the cues are still sounding. The three extra plays must
    // neither raise the count above the channels nor be lost as a gap.
    EXPECT_EQ(audio->playingCount(), eng::sdl::SdlAudio::kChannels);
    audio->StopAll();
    EXPECT_EQ(audio->playingCount(), 0);
}

// What the device is given, through SDL's disk driver (it writes the mixed samples to a
// file): a cue comes out whole, as loud as it was recorded at full volume, scaled at a
// lower one.
TEST_F(Window, ACueIsMixedIntoTheDeviceAtItsVolume) {
    test_support::TempDir dir("plk-sound");
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may change or free the text getenv pointed to. Afterwards `before`
    // serves only to tell whether the variable was set.
    const std::string driver = before ? before : "";
    // The loudest sample the device got while playing the cue at `volume`; -1 without a device.
    auto loudest = [&](float volume, size_t& samples) {
        const fs::path out = dir / "mixed.raw";
        // SDL looks at these variables when it starts the driver and opens the device, so they
        // must be set before the SdlAudio is made.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        {
            // The inner block ends the SdlAudio, and with it the device, before the file is read.
            // Otherwise samples could still be waiting to be written.
            eng::sdl::SdlAudio audio;
            if (!audio.open()) return -1;
            audio.Play("Audio/hit", volume);
            // Waits for the cue to finish, but for 400 steps of 5 ms at the most, about two
            // seconds, so a cue that does not end fails the check below instead of hanging the
            // test.
            for (int i = 0; i < 400 && audio.playingCount() > 0; ++i) SDL_Delay(5);
            EXPECT_EQ(audio.playingCount(), 0) << "the cue ends";
        }
        std::ifstream in(out, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        samples = bytes.size() / 2;
        int most = 0;
        // Takes two bytes per sample and leaves out an odd last byte. The copy avoids reading
        // through a misaligned pointer, and widening to int lets -32768 become 32768 without
        // overflow.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            int16_t v;
            std::memcpy(&v, &bytes[i], 2);
            most = std::max(most, std::abs(int{v}));
        }
        return most;
    };
    size_t fullSamples = 0, halfSamples = 0;
    const int full = loudest(1, fullSamples);
    const int half = loudest(0.5f, halfSamples);
    // Put back before the first line that can leave the test, so that tests later in the same
    // process do not run on the disk driver.
    if (before)
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    if (full < 0) GTEST_SKIP() << "no disk audio driver";

    SDL_AudioSpec wavFormat{};
    Uint8* wav = nullptr;
    Uint32 wavBytes = 0;
    ASSERT_TRUE(SDL_LoadWAV((render_test::AssetDir() / "Audio/hit.wav").c_str(), &wavFormat, &wav,
                            &wavBytes));
    ASSERT_EQ(wavFormat.format, AUDIO_S16LSB);
    int wavMost = 0;
    for (Uint32 i = 0; i + 1 < wavBytes; i += 2) {
        int16_t v;
        std::memcpy(&v, wav + i, 2);
        wavMost = std::max(wavMost, std::abs(int{v}));
    }
    // One frame is one sample per channel: 400 bytes of stereo are 200 samples, or 100 frames.
    const size_t wavFrames = wavBytes / 2 / wavFormat.channels;
    SDL_FreeWAV(wav);
    // Guards the comparisons below: with a silent cue they would also hold for a device that got
    // nothing.
    EXPECT_GT(wavMost, 1000);
    // Full volume adds the cue's own samples (to within SDL's conversion to stereo, which
    // goes through floating point).
    EXPECT_NEAR(full, wavMost, 1);
    EXPECT_NEAR(half, wavMost / 2, 2);
    // Every frame of the cue went out, in stereo.
    EXPECT_GE(fullSamples, wavFrames * 2);
    EXPECT_GE(halfSamples, wavFrames * 2);
}

// The base platform vibrates when there is no hook and when the hook returns false; a hook that
// returns true replaces it. The hook is asked once per vibration, even if it then fails.
TEST(RumblePlatform, VibratesThroughTheHookOrFallsBackToTheBase) {
    struct Case {
        bool hook, hookWorks;
        int baseVibrations;
    };
    for (const Case c : {Case{false, false, 1}, Case{true, false, 1}, Case{true, true, 0}}) {
        auto base = std::make_unique<eng::RecordingPlatform>();
        // The base moves into the wrapper, so this pointer is how the test reads its counter. It
        // is good for as long as p lives.
        eng::RecordingPlatform* raw = base.get();
        int rumbles = 0;
        std::function<bool()> hook;
        if (c.hook) hook = [&] { return ++rumbles, c.hookWorks; };
        auto p = eng::sdl::WithRumble(std::move(base), hook);
        p->Vibrate();
        EXPECT_EQ(raw->vibrations, c.baseVibrations);
        EXPECT_EQ(rumbles, c.hook ? 1 : 0);
        // Everything else is the base platform's, the language override included.
        EXPECT_EQ(p->SystemLanguage(), "en");
        p->SetLanguageOverride("zh-Hans");
        EXPECT_EQ(p->SystemLanguage(), "zh-Hans");
        EXPECT_EQ(p->WritableDir(), raw->WritableDir());
    }
}

}  // namespace

namespace {

// Queues one key event with its state matching its type. The defaults mean a first press without
// modifiers; repeat 1 is what SDL sends while a key is held down.
void PushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

TEST_F(Window, KeysBecomeTheEnginesKeys) {
    using eng::Key;
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        Uint8 repeat;
        std::optional<Key> want;
    };
    // The rows with repeat 1 show which keys may repeat: Right and Shift+Tab still give a key,
    // while Space and Escape give none, so holding them does not act again. Digit 0 and letter a
    // have no engine key.
    const Case cases[] = {
        {SDLK_LEFT, 0, 0, Key::Left},     {SDLK_RIGHT, 0, 1, Key::Right},
        {SDLK_DOWN, 0, 0, Key::Down},     {SDLK_UP, 0, 0, Key::Up},
        {SDLK_1, 0, 0, Key::Digit1},      {SDLK_KP_5, 0, 0, Key::Digit5},
        {SDLK_9, 0, 0, Key::Digit9},      {SDLK_0, 0, 0, std::nullopt},
        {SDLK_SPACE, 0, 0, Key::Space},   {SDLK_SPACE, 0, 1, std::nullopt},
        {SDLK_RETURN, 0, 0, Key::Enter},  {SDLK_KP_ENTER, 0, 0, Key::Enter},
        {SDLK_ESCAPE, 0, 0, Key::Escape}, {SDLK_ESCAPE, 0, 1, std::nullopt},
        {SDLK_TAB, 0, 0, Key::Tab},       {SDLK_TAB, KMOD_LSHIFT, 1, Key::BackTab},
        {SDLK_a, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::sdl::KeyFromSdl(c.sym, c.mod, c.repeat), c.want) << SDL_GetKeyName(c.sym);
    }
    // Through the window: down, held, up.
    PushKey(SDL_KEYDOWN, SDLK_RIGHT);
    engine_->Step();
    EXPECT_EQ(engine_->input().aimStep(), 1);
    EXPECT_TRUE(engine_->input().keyHeld(Key::Right));
    // The release and the next press arrive in one frame, and both must take effect: Right is no
    // longer held and Escape counts as back.
    PushKey(SDL_KEYUP, SDLK_RIGHT);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    engine_->Step();
    EXPECT_FALSE(engine_->input().keyHeld(Key::Right));
    EXPECT_TRUE(engine_->input().backPressed());
}

// A pad made up in SDL (no device needed): plugged in while the game runs, its stick and
// buttons, then pulled out while a button is down.
TEST_F(Window, AGamepadPluggedInWhileRunningAimsShootsAndGoesBack) {
    using eng::Key;
    // The dummy window never has the focus, and SDL keeps pads quiet for windows without.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Done before the pad is attached, so that the pad arrives as a newly plugged device and not
    // as one found at start-up.
    window_->FinishStartup();
    // Six axes, the full set of controller buttons and no hats. SDL maps a virtual game controller
    // by the controller's own numbering, so the axis and button constants below serve as indices,
    // and the D-pad is made of buttons.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(device);
    ASSERT_NE(joy, nullptr);
    auto frame = [&] {
        // Setting a virtual axis or button only stores the value. The update turns it into an
        // event, which the Step after it reads; in the other order each input would come a frame
        // late.
        SDL_JoystickUpdate();
        engine_->Step();
        return &engine_->input();
    };
    frame();
    EXPECT_EQ(window_->gamepadCount(), 1);

    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(frame()->aimStep(), -1) << "the stick tilted left";
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -20000);
    EXPECT_EQ(frame()->aimStep(), 0) << "still tilted: one step";
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
    // Centring the stick ends the first tilt, so the next one counts as a new step.
    frame();
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(frame()->aimStep(), 1);

    // The stick is still hard right. A held tilt gives no further steps, so the -1 comes from the
    // D-pad alone.
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    EXPECT_EQ(frame()->aimStep(), -1);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_TRUE(frame()->shootPressed());
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_TRUE(frame()->backPressed());
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 0);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
    EXPECT_TRUE(frame()->pausePressed());
    EXPECT_TRUE(engine_->input().keyHeld(Key::PadStart));

    // The pad goes while Start is down and the stick is hard right, and no release was sent for
    // either. Both keys must be let go by the removal itself.
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(device);
    frame();
    EXPECT_EQ(window_->gamepadCount(), 0);
    EXPECT_FALSE(engine_->input().keyHeld(Key::PadStart)) << "let go with the pad";
    EXPECT_FALSE(engine_->input().keyHeld(Key::PadRight));
}

}  // namespace

namespace {

using eng::sdl::ScreenArea;
using eng::sdl::WindowPlace;

TEST(WindowPlaceFile, ReadsBackWhatWasWrittenAndRefusesTheRest) {
    test_support::TempDir dir("plk-place");
    // The folder "sub" does not exist yet, so writing must make it.
    const fs::path file = dir / "sub" / "window.txt";
    EXPECT_FALSE(eng::sdl::ReadWindowPlace(file)) << "nothing kept yet";
    // A negative x is a valid place, as on a screen to the left of the main one.
    const WindowPlace p{-30, 45, 500, 889, true};
    ASSERT_TRUE(eng::sdl::WriteWindowPlace(file, p));
    EXPECT_EQ(eng::sdl::ReadWindowPlace(file), p);
    // In turn: empty, too few numbers, a flag that is neither 0 nor 1, no width, a height out of
    // range, text after the end, a word for a number, and no flag.
    for (const char* bad : {"", "1 2 3", "1 2 450 800 2", "1 2 0 800 0", "1 2 450 99999 0",
                            "1 2 450 800 0 extra", "x 2 450 800 0", "1 2 450 800"}) {
        // The stream is a temporary and closes at the end of this statement, so the text is in the
        // file before the next line reads it.
        std::ofstream(file, std::ios::trunc) << bad << "\n";
        EXPECT_FALSE(eng::sdl::ReadWindowPlace(file)) << "'" << bad << "'";
    }
}

TEST(WindowPlaceFile, AFirstWindowFitsTheScreenAndAKeptOneMustBeReachable) {
    struct Fit {
        ScreenArea usable;
        int w, h;
    };
    // The second screen is too low for 800, so the height drops to 656 and the width follows in
    // the same shape: 656 * 450 / 800 = 369. On the third the result stops at the minimum of 270 x
    // 480. An empty area, a screen of unknown size, changes nothing.
    for (const Fit& f : {Fit{{0, 0, 1920, 1050}, 450, 800}, Fit{{0, 27, 1366, 714}, 369, 656},
                         Fit{{0, 0, 800, 500}, 270, 480}, Fit{{0, 0, 0, 0}, 450, 800}}) {
        int w = 450, h = 800;
        eng::sdl::FitToScreen(w, h, f.usable, 270, 480);
        EXPECT_EQ(w, f.w) << f.usable.height;
        EXPECT_EQ(h, f.h) << f.usable.height;
    }
    // Two screens side by side, covering x 0 to 3200. A window at 3300 is beyond both, one at y
    // 1070 shows 10 rows of 1080, and one at x -440 shows 10 columns, too little to grab. The
    // window at 2500 reaches below its screen (300 + 800 > 1024) and still counts, because its top
    // can be reached.
    const ScreenArea two[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    EXPECT_TRUE(eng::sdl::ReachableOn({100, 100, 450, 800, false}, two, 2));
    EXPECT_TRUE(eng::sdl::ReachableOn({2500, 300, 450, 800, false}, two, 2)) << "second screen";
    EXPECT_FALSE(eng::sdl::ReachableOn({3300, 300, 450, 800, false}, two, 2)) << "unplugged";
    EXPECT_FALSE(eng::sdl::ReachableOn({100, 1070, 450, 800, false}, two, 2)) << "title off";
    EXPECT_FALSE(eng::sdl::ReachableOn({-440, 10, 450, 800, false}, two, 2));
}

// Each block is one run of the program: closing the backend at its end writes the place file, and
// the next Create reads it.
TEST(WindowPlaceFile, TheWindowComesBackWhereAndAsItWasLeft) {
    render_test::UseDummyDrivers();
    test_support::TempDir dir("plk-place");
    eng::sdl::WindowOptions options;
    options.placeFile = dir / "window.txt";
    {
        auto b = eng::sdl::SdlBackend::Create(options);
        if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
        SDL_SetWindowSize(b->window(), 360, 640);
        SDL_SetWindowPosition(b->window(), 40, 30);
    }
    EXPECT_EQ(eng::sdl::ReadWindowPlace(options.placeFile), (WindowPlace{40, 30, 360, 640, false}));
    {
        auto b = eng::sdl::SdlBackend::Create(options);
        ASSERT_TRUE(b);
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(b->window(), &x, &y);
        SDL_GetWindowSize(b->window(), &w, &h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({40, 30, 360, 640}));
        // Left in full screen on purpose: the file must then keep 40, 30, 360 x 640 and not the
        // screen's size, or leaving full screen in a later run would have no window size to return
        // to.
        b->ToggleFullscreen();
        if (!(SDL_GetWindowFlags(b->window()) & SDL_WINDOW_FULLSCREEN))
            GTEST_SKIP() << "the dummy driver has no full screen here";
    }
    // Full screen is kept with the window's place under it.
    EXPECT_EQ(eng::sdl::ReadWindowPlace(options.placeFile), (WindowPlace{40, 30, 360, 640, true}));
    {
        auto b = eng::sdl::SdlBackend::Create(options);
        ASSERT_TRUE(b);
        EXPECT_TRUE(SDL_GetWindowFlags(b->window()) & SDL_WINDOW_FULLSCREEN);
    }
    // A size asked for wins over the kept one.
    options.sizeGiven = true;
    options.width = 300;
    options.height = 500;
    // Declared after dir and therefore destroyed before it, so the folder still exists when this
    // window closes.
    auto b = eng::sdl::SdlBackend::Create(options);
    ASSERT_TRUE(b);
    int w = 0, h = 0;
    SDL_GetWindowSize(b->window(), &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 500);
    EXPECT_FALSE(SDL_GetWindowFlags(b->window()) & SDL_WINDOW_FULLSCREEN);
}

}  // namespace
