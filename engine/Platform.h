#pragma once
// Services of the device the game runs on.
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12
    int hour = 0, minute = 0, second = 0;
    int dayOfYear = 1;  // 1..366
};

// Seconds from `from` to `to` on the calendar (each read as it stands, no time zones).
double SecondsBetween(const LocalDateTime& from, const LocalDateTime& to);

// What a share hands over: a share sheet on a phone takes all of it.
struct ShareRequest {
    std::string text;
    std::string picturePath;  // a file in WritableDir(), or empty
    std::string link;
    std::string subject;
    std::string mimeType;
    std::string chooserTitle;
    bool chooser = false;
};
// Shared: a share sheet took it. Copied: the text is on the clipboard (the picture stays at
// its path). Saved: the text was written to ShareTextFile in WritableDir(). Failed: none.
enum class ShareOutcome { Shared, Copied, Saved, Failed };

class Platform {
public:
    virtual ~Platform() = default;
    // Language tag of the system's preferred locale, e.g. "en", "zh-Hans", "zh-Hant";
    // an override set by the program wins.
    virtual std::string SystemLanguage() const = 0;
    virtual LocalDateTime Now() const = 0;
    virtual void Vibrate() = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void Share(const std::string& text, const std::string& picturePath) = 0;
    // The share of a result; a platform without a share sheet says what it did instead.
    virtual ShareOutcome ShareContent(const ShareRequest& request) {
        Share(request.text, request.picturePath);
        return ShareOutcome::Shared;
    }
    // Leaderboard hooks: a platform with a leaderboard service passes them on; by default
    // they are only written to the log.
    virtual void SubmitScore(int score);
    virtual void ShowLeaderboard();
    static constexpr const char* ShareTextFile = "Plinkoro-Share.txt";
    // Where the app may write files (screenshots); created on demand.
    virtual std::filesystem::path WritableDir() const = 0;

    void SetLanguageOverride(std::string lang) { langOverride_ = std::move(lang); }

protected:
    std::string langOverride_;
};

// Desktop: language from LANGUAGE/LC_ALL/LC_MESSAGES/LANG, the system clock, URLs through
// xdg-open (run without a shell; only http:, https: and mailto: links), vibration written to
// the log, a share's text written to ShareTextFile in the writable folder. `urlOpener` is the
// program given the URL as its one argument.
std::unique_ptr<Platform> MakeDesktopPlatform(std::filesystem::path writableDir,
                                              std::string urlOpener = "xdg-open");

// Maps a POSIX locale name or language tag ("zh_TW.UTF-8", "fr_FR", "zh-Hant", "C") to the
// tags the game knows: "zh-Hant", "zh-Hans", or the language code ("en" for C/POSIX/empty).
std::string LanguageTagFromLocale(std::string_view locale);

// For tests: a fixed language and clock, and a record of every call. Without a folder it
// writes into a fresh temporary folder of its own, removed again when it is destroyed.
class RecordingPlatform : public Platform {
public:
    explicit RecordingPlatform(std::filesystem::path writableDir = {});
    ~RecordingPlatform() override;
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;
    std::string SystemLanguage() const override;
    LocalDateTime Now() const override { return now; }
    void Vibrate() override { ++vibrations; }
    void OpenURL(const std::string& url) override { urls.push_back(url); }
    void Share(const std::string& text, const std::string& picturePath) override {
        shares.push_back({text, picturePath});
    }
    ShareOutcome ShareContent(const ShareRequest& request) override {
        shareRequests.push_back(request);
        Share(request.text, request.picturePath);
        return shareOutcome;
    }
    void SubmitScore(int score) override { scores.push_back(score); }
    void ShowLeaderboard() override { ++leaderboards; }
    // Created on demand.
    std::filesystem::path WritableDir() const override;

    std::string language = "en";
    LocalDateTime now{2026, 12, 22, 12, 0, 0, 356};
    int vibrations = 0;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, std::string>> shares;
    std::vector<ShareRequest> shareRequests;
    ShareOutcome shareOutcome = ShareOutcome::Shared;
    std::vector<int> scores;
    int leaderboards = 0;
    std::filesystem::path writable;

private:
    bool ownsWritable_ = false;
};

}  // namespace eng
