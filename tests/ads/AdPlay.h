#pragma once
// The game with the local ad network on: every format fills at once unless a test says
// otherwise in `configure` (then Relaunch()), and the time of day moves with the game's clock.
#include <functional>

#include "engine/Platform.h"
#include "tests/screens/PanelPlay.h"

class AdPlay : public PanelPlay {
protected:
    void Arrange(eng::PrefStore& p) override {
        PanelPlay::Arrange(p);
        if (courseDone) p.SetInt("COURSE", 1);
    }
    void ArrangeAds(LocalAdNetwork& net) override {
        engine().scene().CreateNode("WallClock")->AddComponent<WallClock>(&platform());
        net.SetSwitch(true);
        if (configure) configure(net);
    }
    // A new run with `configure` applied before the ads start loading.
    void Relaunch() {
        Close();
        Launch();
    }
    eng::RecordingPlatform& platform() {
        return dynamic_cast<eng::RecordingPlatform&>(engine().platform());
    }
    // Runs until the ad on screen can be closed, then closes it.
    void WatchToTheEnd() {
        SettleUntil([&] { return adNetwork().canClose(); }, 900);
        ASSERT_TRUE(adNetwork().Close());
        Frames(2);
    }

    // An app event, as the platform reports it, then one frame.
    void QueueEvent(eng::AppEvent e) {
        backend().SendAppEvent(e);
        Frames(1);
    }

    std::function<void(LocalAdNetwork&)> configure;
    // The first-game tutorial done before start-up (the open ad comes only then).
    bool courseDone = false;

private:
    // The clock on the wall moves with the game's: a second of one is a second of the other.
    class WallClock : public eng::Component {
    public:
        explicit WallClock(eng::RecordingPlatform* p) : p_(p), start_(p->now) {}
        void Update(float) override {
            const int s = static_cast<int>(eng::Current().time().time);
            eng::LocalDateTime t = start_;
            t.second += s % 60;
            t.minute += s / 60 % 60 + t.second / 60;
            t.second %= 60;
            t.hour += s / 3600 + t.minute / 60;
            t.minute %= 60;
            p_->now = t;
        }

    private:
        eng::RecordingPlatform* p_;
        eng::LocalDateTime start_;
    };
};
