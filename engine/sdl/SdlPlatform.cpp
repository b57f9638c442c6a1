#include "engine/sdl/SdlPlatform.h"

namespace eng::sdl {
namespace {

class RumblePlatform final : public Platform {
public:
    RumblePlatform(std::unique_ptr<Platform> base, std::function<bool()> rumble)
        : base_(std::move(base)), rumble_(std::move(rumble)) {}

    std::string SystemLanguage() const override {
        if (!langOverride_.empty()) return langOverride_;
        return base_->SystemLanguage();
    }
    LocalDateTime Now() const override { return base_->Now(); }
    void Vibrate() override {
        if (!rumble_ || !rumble_()) base_->Vibrate();
    }
    void OpenURL(const std::string& url) override { base_->OpenURL(url); }
    void Share(const std::string& text, const std::string& picturePath) override {
        base_->Share(text, picturePath);
    }
    std::filesystem::path WritableDir() const override { return base_->WritableDir(); }

private:
    std::unique_ptr<Platform> base_;
    std::function<bool()> rumble_;
};

}  // namespace

std::unique_ptr<Platform> WithRumble(std::unique_ptr<Platform> base, std::function<bool()> rumble) {
    if (!base) return nullptr;
    return std::make_unique<RumblePlatform>(std::move(base), std::move(rumble));
}

}  // namespace eng::sdl
