/*
 * Wraps a platform so that vibration and content sharing are tried the desktop way first and fall
 * back to the wrapped platform when that fails. Nearly everything else is forwarded unchanged. The
 * wrapper owns the platform underneath, and WithRumble builds it.
 */
#include "engine/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include "engine/Log.h"

namespace eng::sdl {
namespace {

class RumblePlatform final : public Platform {
public:
    RumblePlatform(std::unique_ptr<Platform> base, std::function<bool()> rumble)
        : base_(std::move(base)), rumble_(std::move(rumble)) {}

    std::string SystemLanguage() const override {
        // This wrapper's own override is looked at first; base_ is a separate object and is asked
        // only when it is empty.
        if (!langOverride_.empty()) return langOverride_;
        return base_->SystemLanguage();
    }
    LocalDateTime Now() const override { return base_->Now(); }
    void Vibrate() override {
        // Calling an empty std::function throws, so that is ruled out before asking for a rumble.
        if (!rumble_ || !rumble_()) base_->Vibrate();
    }
    void OpenURL(const std::string& url) override { base_->OpenURL(url); }
    void Share(const std::string& text, const std::string& picturePath) override {
        base_->Share(text, picturePath);
    }
    // A desktop has no share sheet: the text goes to the clipboard, where the player pastes
    // it into whatever they share with; without a clipboard, as the platform underneath does.
    ShareOutcome ShareContent(const ShareRequest& request) override {
        // SDL's clipboard belongs to its video subsystem, hence the check first; 0 means the text
        // was taken.
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(request.text.c_str()) == 0) {
            log::Info("platform: share text copied to the clipboard");
            return ShareOutcome::Copied;
        }
        return base_->ShareContent(request);
    }
    void SubmitScore(int score) override { base_->SubmitScore(score); }
    void ShowLeaderboard() override { base_->ShowLeaderboard(); }
    std::filesystem::path WritableDir() const override { return base_->WritableDir(); }

private:
    std::unique_ptr<Platform> base_;
    std::function<bool()> rumble_;
};

}  // namespace

std::unique_ptr<Platform> WithRumble(std::unique_ptr<Platform> base, std::function<bool()> rumble) {
    // Keeps base_ non-null, which the forwarding methods rely on without checking.
    if (!base) return nullptr;
    return std::make_unique<RumblePlatform>(std::move(base), std::move(rumble));
}

}  // namespace eng::sdl
