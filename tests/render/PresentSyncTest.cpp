// The window on a real X server, a virtual one of its own (skipped where Xvfb is not
// installed): frames sent without waiting for the server to read them still reach the
// screen whole, the server has read each one before the next is drawn into the same
// pixels, and a capture holds the frame as drawn.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/PresentSync.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlPlatform.h"
#include "tests/support/TempDir.h"

// Last: Xlib's macros must not reach the headers above.
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define PLK_TEST_X11 1
#endif

namespace {

#ifdef PLK_TEST_X11
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string file = dirs.substr(at, end - at) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

class XWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The other tests of this program find the display and drivers as they were.
        for (const char* name : kSettings)
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "600x900x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c;
        ssize_t got;
        while ((got = read(fds[0], &c, 1)) == 1 || (got < 0 && errno == EINTR))
            if (got == 1) {
                if (c == '\n') break;
                number += c;
            }
        close(fds[0]);
        if (number.empty()) GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::sdl::WindowOptions options;
        options.title = "test";
        options.sizeGiven = true;
        auto b = eng::sdl::SdlBackend::Create(options);
        if (!b) GTEST_SKIP() << "no window on the virtual display";
        window_ = b.get();
        eng::EngineConfig config;
        config.platform = std::make_unique<eng::RecordingPlatform>();
        engine_ = std::make_unique<eng::Engine>(std::move(b), std::move(config));
        eng::Node* bg = engine_->scene().CreateNode("Bg");
        bg->SetSize({640, 1136});
        image_ = bg->AddComponent<eng::Image>();
        image_->SetColor({1, 0, 0, 1});
    }
    void TearDown() override {
        engine_.reset();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        for (const char* name : kSettings) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

    // The pixel the server shows in the middle of the window (a request it answers after
    // every one sent before it).
    unsigned long ShownPixel() {
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(window_->window(), &wm) || wm.subsystem != SDL_SYSWM_X11) return 0;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_->window(), &w, &h);
        XImage* image = XGetImage(wm.info.x11.display, wm.info.x11.window, w / 2, h / 2, 1, 1,
                                  AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return p;
    }

    static constexpr const char* kSettings[] = {"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER",
                                                "SDL_AUDIODRIVER"};
    std::vector<std::pair<std::string, std::string>> saved_;
    pid_t server_ = -1;
    std::unique_ptr<eng::Engine> engine_;
    eng::sdl::SdlBackend* window_ = nullptr;
    eng::Image* image_ = nullptr;
};

TEST_F(XWindow, FramesSentWithoutWaitingReachTheScreenWhole) {
    const eng::Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    const unsigned long shown[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    const eng::sdl::PresentWaits before = eng::sdl::PresentWaitCounts();
    for (int i = 0; i < 12; ++i) {
        image_->SetColor(colours[i % 4]);
        engine_->Step();
        window_->WaitUntil(window_->Now());  // sends the frame
        EXPECT_EQ(ShownPixel(), shown[i % 4]) << "frame " << i;
    }
    const eng::sdl::PresentWaits after = eng::sdl::PresentWaitCounts();
    // Every frame after the first was sent without a round trip of its own, and none had to
    // wait before it was drawn: the reply to the look at the screen came after the server
    // had read the frame before.
    EXPECT_GE(after.deferred - before.deferred, 11u);
    EXPECT_EQ(after.waited, before.waited);
}

TEST_F(XWindow, TheNextFrameIsNotDrawnUntilTheServerHasReadTheLast) {
    image_->SetColor({1, 0, 0, 1});
    engine_->Step();
    window_->WaitUntil(window_->Now());
    ASSERT_EQ(ShownPixel(), 0xff0000u);
    // Another client holds the server: the next update is sent but stays unread until it
    // lets go, well after the game has moved on to the frame after.
    Display* other = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(other, nullptr);
    XGrabServer(other);
    XSync(other, False);
    image_->SetColor({0, 1, 0, 1});
    engine_->Step();
    window_->WaitUntil(window_->Now());
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XUngrabServer(other);
        XFlush(other);
    });
    const eng::sdl::PresentWaits before = eng::sdl::PresentWaitCounts();
    image_->SetColor({0, 0, 1, 1});
    engine_->Step();  // drawn into the pixels the held update still has to be read from
    release.join();
    XCloseDisplay(other);
    EXPECT_EQ(eng::sdl::PresentWaitCounts().waited - before.waited, 1u);
    EXPECT_EQ(ShownPixel(), 0x00ff00u) << "the server read a frame being drawn";
    window_->WaitUntil(window_->Now());
    EXPECT_EQ(ShownPixel(), 0x0000ffu);
}

TEST_F(XWindow, TheCaptureAfterAFrameSentWithoutWaitingHoldsTheFinishedFrame) {
    const test_support::TempDir dir;
    const eng::Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    for (const eng::Color& c : colours) {
        image_->SetColor(c);
        engine_->Step();
        window_->WaitUntil(window_->Now());
    }
    image_->SetColor({0, 0, 1, 1});
    engine_->Step();  // drawn, not yet sent: as at the end of a game
    const std::filesystem::path file = dir.path() / "shot.png";
    ASSERT_TRUE(window_->Capture(file));
    std::string error;
    SDL_Surface* shot = eng::sdl::ReadPng(file, error);
    ASSERT_NE(shot, nullptr) << error;
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(
        static_cast<const Uint32*>(shot->pixels)[(shot->h / 2) * (shot->pitch / 4) + shot->w / 2],
        shot->format, &r, &g, &b);
    SDL_FreeSurface(shot);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 255}));
    window_->WaitUntil(window_->Now());
    EXPECT_EQ(ShownPixel(), 0x0000ffu);
}
#endif

}  // namespace
