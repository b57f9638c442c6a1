// skinview: shows the demo layout (every brick, some interface pictures, English and Chinese
// texts) in the game window, to look at the generated skins on a real screen.
//
//   skinview [--skin NAME] [--seconds S] [--timing] [--animate]
//   skinview --headless --frames N [--skin NAME] [--capture FILE.png]
//
// A click shows the next skin and plays a burst where it landed; --animate keeps one brick
// pulsing so every frame is drawn. Closing the window ends it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/ParticleEffect.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/Desktop.h"
#include "engine/sdl/SoftwareRenderer.h"

namespace {

// Clicks follow this order. UseSkin also recognises a picture's present skin by these names, and
// the loops and the wrap-around elsewhere count on exactly five.
const char* const kSkins[] = {"DAY", "NIGHT", "Crop", "Crystal", "Flat"};
// The skin shown by default. main makes no UseSkin call for it at the start, so the layout then
// appears with its own pictures and text colours.
constexpr const char* kDemoSkin = "Crop";

// Points every picture of the subtree at the same picture of another skin.
void UseSkin(eng::Engine& engine, eng::Node& root, const std::string& skin) {
    const std::string from = std::string("UI/") + kDemoSkin + "/";
    eng::Scene::Visit(root, [&](eng::Node& n) {
        // A node without a picture, or with none set yet, is passed over.
        if (auto* img = n.GetComponent<eng::Image>(); img && img->sprite()) {
            std::string name = img->sprite()->name();
            // A picture may carry any skin's prefix by now, so the name is first brought back to
            // the demo skin's form: "UI/NIGHT/X" becomes "UI/Crop/X", then "UI/Crystal/X" when
            // Crystal is asked for. Names outside these folders are left alone.
            for (const char* s : kSkins) {
                const std::string prefix = std::string("UI/") + s + "/";
                if (name.rfind(prefix, 0) == 0) name = from + name.substr(prefix.size());
            }
            if (name.rfind(from, 0) == 0) {
                // When the new skin lacks a picture, the node keeps the one it has; its old prefix
                // is still recognised at the next change.
                if (auto sprite = engine.resources().LoadSprite("UI/" + skin + "/" +
                                                                name.substr(from.size())))
                    img->SetSprite(sprite);
            }
        }
        return true;
    });
    // Comes after the visit, since until then the nodes still use the old skin's pictures.
    engine.resources().UnloadUnused();
    // Texts outside buttons take the skin's text colour, as the game's theme colours would.
    const auto style = engine.resources().LoadText("skins/" + skin);
    // Parsing is told not to throw. A missing or broken style gives a value that is no object, so
    // hex stays empty and the texts keep their colour.
    const auto json = style ? nlohmann::json::parse(*style, nullptr, false) : nlohmann::json();
    const std::string hex = json.is_object() && json.contains("ui") && json["ui"].is_object()
                                ? json["ui"].value("text", std::string())
                                : std::string();
    if (hex.size() != 7 || hex[0] != '#') return;
    auto channel = [&](int i) {
        // Two hex digits for each channel after the '#': for "#3366FF", channel(1) reads "66",
        // which is 102 / 255 = 0.4.
        return std::strtol(hex.substr(1 + 2 * i, 2).c_str(), nullptr, 16) / 255.0f;
    };
    const eng::Color color{channel(0), channel(1), channel(2), 1};
    eng::Scene::Visit(root, [&](eng::Node& n) {
        // Returns before SetColor, so text on the Play button's own node keeps its colour.
        if (n.GetComponent<eng::Image>() && n.name() == "Play") return false;
        if (auto* t = n.GetComponent<eng::Text>()) t->SetColor(color);
        return true;
    });
}

// Clicks cycle through the skins.
class SkinCycler : public eng::Component {
public:
    // `first` is the index of the skin already on show, so the first click moves to the one after
    // it.
    explicit SkinCycler(int first) : index_(first) {}
    void Update(float) override {
        eng::Engine& e = eng::Current();
        if (!e.input().pressed()) return;
        // Wraps from Flat, at 4, back to DAY.
        index_ = (index_ + 1) % 5;
        // main adds this component to the layout's root, so node() covers the whole demo.
        UseSkin(e, *node(), kSkins[index_]);
        if (eng::Node* burst = node()->Find("Burst")) {
            // Input gives screen coordinates while nodes are placed in the world, so the click is
            // converted first.
            const eng::Vec2 at = e.scene().ScreenToWorld(e.input().screenPosition());
            burst->SetWorldPosition({at.x, at.y, 0});
            if (auto* fx = burst->GetComponent<eng::ParticleEffect>()) fx->Play();
        }
        std::printf("skin %s\n", kSkins[index_]);
        // Makes the line appear at once even when the output goes to a pipe.
        std::fflush(stdout);
    }

private:
    int index_;
};

// Keeps one brick pulsing, so that every frame is drawn anew (to measure drawing cost).
class Pulse : public eng::Component {
public:
    void Update(float) override {
        t_ += eng::Current().time().deltaTime;
        // Swings between 0.92 and 1.08 of full size, one cycle for each 2 * pi / 6, about 1.05,
        // that t_ grows. Adding up deltaTime keeps the pace independent of the frame rate.
        node()->SetLocalScale(1.0f + 0.08f * std::sin(t_ * 6.0f));
    }

private:
    float t_ = 0;
};

// Serves both --help and wrong arguments: printing to stdout returns 0, anything else 2.
int Usage(FILE* to) {
    std::fprintf(to,
                 "usage: skinview [--skin NAME] [--seconds S] [--timing] [--animate]\n"
                 "       skinview --headless --frames N [--skin NAME] [--capture FILE.png]\n"
                 "Shows the demo layout in every skin; a click shows the next skin.\n"
                 "Skins: DAY NIGHT Crop Crystal Flat.\n");
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before any other work, so the timing report can tell the time before main from the
    // rest.
    const double execToMain = eng::sdl::SecondsSinceExec();
    bool headless = false, timing = false, animate = false;
    long frames = -1;
    // Negative means not given, and the window then runs until it is closed.
    double seconds = -1;
    std::string skin = kDemoSkin, capture;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i past the value it returns; null means the option was the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") return Usage(stdout);
        if (a == "--headless") {
            headless = true;
        } else if (a == "--timing") {
            timing = true;
        } else if (a == "--animate") {
            animate = true;
        } else if (a == "--frames") {
            const char* v = value();
            if (!v || (frames = std::strtol(v, nullptr, 10)) < 0) return Usage(stderr);
        } else if (a == "--seconds") {
            const char* v = value();
            // Text that is no number reads as 0 and is refused here, while --frames accepts 0.
            if (!v || (seconds = std::strtod(v, nullptr)) <= 0) return Usage(stderr);
        } else if (a == "--skin") {
            const char* v = value();
            if (!v) return Usage(stderr);
            skin = v;
        } else if (a == "--capture") {
            const char* v = value();
            if (!v) return Usage(stderr);
            capture = v;
        } else {
            return Usage(stderr);
        }
    }
    // The name must match exactly, case included; its index is what SkinCycler starts from.
    int first = -1;
    for (int i = 0; i < 5; ++i)
        if (skin == kSkins[i]) first = i;
    if (first < 0) return Usage(stderr);
    if (headless && frames < 0) frames = 1;

    std::unique_ptr<eng::Backend> backend;
    // Does not own the window, and stays null when headless; only the windowed loop at the end
    // uses it.
    eng::sdl::SdlBackend* window = nullptr;
    eng::EngineConfig config;
    if (headless) {
        backend = std::make_unique<eng::HeadlessBackend>();
    } else {
        auto desktop = eng::sdl::OpenDesktop({"Plinkoro skins"}, eng::DefaultDataDir());
        if (!desktop) {
            std::fprintf(stderr, "skinview: no window could be opened (is DISPLAY set?)\n");
            return 1;
        }
        // Taken before the move below empties desktop->backend. The engine owns the backend
        // afterwards, so the pointer must not be used once the engine is gone.
        window = desktop->backend.get();
        backend = std::move(desktop->backend);
        config.platform = std::move(desktop->platform);
    }
    eng::Engine engine(std::move(backend), std::move(config));
    engine.SetTargetFrameRate(30);
    eng::Node* demo = eng::LoadLayout(engine, "layouts/Demo");
    if (!demo) {
        std::fprintf(stderr, "skinview: layouts/Demo is missing or broken\n");
        return 1;
    }
    if (skin != kDemoSkin) UseSkin(engine, *demo, skin);
    demo->AddComponent<SkinCycler>(first);
    if (animate) {
        // Without this brick in the layout, --animate has no effect.
        if (eng::Node* brick = demo->Find("Board/Brick2048")) brick->AddComponent<Pulse>();
    }

    if (headless) {
        // Runs exactly `frames` steps, so --seconds and --timing play no part here.
        for (long f = 0; f < frames; ++f) engine.Step();
        if (!capture.empty()) {
            // The capture is drawn once, from the scene as the last step left it.
            eng::sdl::SoftwareRenderer sr(720, 1280);
            sr.Draw(engine.scene());
            if (!sr.SavePng(capture)) return 1;
        }
        return 0;
    }
    bool reported = false;
    engine.Run([&] {
        // firstPresentTime is negative until a frame has been shown, and `reported` keeps the line
        // from being printed again.
        if (timing && !reported && window->firstPresentTime() >= 0) {
            reported = true;
            const double now = eng::sdl::SecondsSinceExec();
            std::printf("first frame on screen: %.0f ms after exec (%.0f ms of it before main)\n",
                        now * 1000, execToMain * 1000);
            std::fflush(stdout);
        }
        // The loop goes on while this is true: with --seconds 5 it turns false once the window's
        // clock reaches 5.
        return seconds < 0 || window->Now() < seconds;
    });
    return 0;
}
