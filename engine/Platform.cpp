/*
 * Connects the game to a desktop system: language, local time, link opening, sharing and a folder
 * for its files, plus a second platform whose folder can be temporary. The language is an override
 * if one is set; otherwise the desktop platform cuts the environment's locale down to a tag with
 * LanguageTagFromLocale. Both WritableDir methods go through EnsureDir, so folders are made on
 * request and not at construction. Dates are compared by turning them into day counts.
 */
#include "engine/Platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace eng {

namespace {

// tolower is undefined for negative values other than EOF, which plain char can hold for non-ASCII
// bytes, hence the cast.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// First non-empty setting in the order the C library itself honours for messages.
std::string LocaleFromEnvironment() {
    // LANGUAGE is a colon-separated list and its first non-empty entry wins: ":de:en" gives "de".
    // A list of colons alone falls through to the other variables.
    if (const char* language = std::getenv("LANGUAGE"); language && language[0]) {
        std::string_view list(language);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string_view::npos) end = list.size();
            if (end > start) return std::string(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && v[0]) return v;
    return {};
}

// The path comes back even when the folder could not be made; the error is logged and the caller
// finds out when it writes.
std::filesystem::path EnsureDir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        if (ec) log::Error("platform: cannot create " + dir.string() + ": " + ec.message());
    }
    return dir;
}

class DesktopPlatform final : public Platform {
public:
    DesktopPlatform(std::filesystem::path dir, std::string opener)
        : dir_(std::move(dir)), opener_(std::move(opener)) {}

    std::string SystemLanguage() const override {
        if (!langOverride_.empty()) return langOverride_;
        return LanguageTagFromLocale(LocaleFromEnvironment());
    }

    LocalDateTime Now() const override {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,    tm.tm_hour,
                tm.tm_min,         tm.tm_sec,     tm.tm_yday + 1};
    }

    void Vibrate() override { log::Info("platform: vibrate"); }

    void OpenURL(const std::string& url) override {
        // The link goes to another program: only web and mail links, never local files or
        // custom schemes that could start something on the player's machine.
        const bool allowed = StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:") ||
                             StartsWithNoCase(url, "mailto:");
        // The opener gets a C string, which ends at the first NUL, so a link with one inside would
        // be cut short on the way.
        if (!allowed || url.find('\0') != std::string::npos) {
            log::Warn("platform: refusing to open URL " + url.substr(0, url.find('\0')));
            return;
        }
#ifdef __EMSCRIPTEN__
        // No programs to start in a browser page: the web platform opens links itself.
        log::Warn("platform: no program can open " + url + " here");
        return;
#else
        // argv needs writable strings, so both are copied. The link goes to the program as one
        // argument with no shell between, so characters such as & get no special meaning on the
        // way.
        std::string prog = opener_;
        std::string arg = url;
        char* argv[] = {prog.data(), arg.data(), nullptr};
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
        if (rc != 0) {
            log::Error("platform: cannot run " + prog + ": " + std::strerror(rc));
            return;
        }
        log::Info("platform: opening " + url);
        // Reap it in the background so no zombie is left and the frame never waits.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
#endif
    }

    void Share(const std::string& text, const std::string& picturePath) override {
        log::Info("platform: share \"" + text + "\" with " + picturePath);
    }

    // No share sheet here: the text goes to a file of a fixed name in our own folder (never
    // a path made from the text), beside the picture.
    ShareOutcome ShareContent(const ShareRequest& request) override {
        const std::filesystem::path file = WritableDir() / ShareTextFile;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << request.text << '\n';
        if (!request.picturePath.empty()) out << request.picturePath << '\n';
        // Closing flushes the buffer, so a full disk shows up in the test below; testing before it
        // could report a failed write as saved.
        out.close();
        if (!out) {
            log::Error("platform: cannot write " + file.string());
            return ShareOutcome::Failed;
        }
        log::Info("platform: share text written to " + file.string());
        return ShareOutcome::Saved;
    }

    std::filesystem::path WritableDir() const override {
        return EnsureDir(dir_);
    }

private:
    std::filesystem::path dir_;
    std::string opener_;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March so that a leap day falls at the end: January and February
    // belong to the year before. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Subtracting 399 makes negative years round down: -1 gives era -1 and yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

double SecondsOf(const LocalDateTime& t) {
    // Clamping keeps the unsigned casts and the month formula in range; day 31 of a short month
    // simply runs on into the next.
    const unsigned m = static_cast<unsigned>(std::clamp(t.month, 1, 12));
    const unsigned d = static_cast<unsigned>(std::clamp(t.day, 1, 31));
    return static_cast<double>(DaysFromCivil(t.year, m, d)) * 86400.0 + t.hour * 3600.0 +
           t.minute * 60.0 + t.second;
}

}  // namespace

// Both are plain calendar readings: time zones and clock changes are not taken into account. The
// result is negative when `to` is earlier.
double SecondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return SecondsOf(to) - SecondsOf(from);
}

void Platform::SubmitScore(int score) {
    log::Info("platform: leaderboard score " + std::to_string(score));
}

void Platform::ShowLeaderboard() {
    log::Info("platform: leaderboard");
}

std::string LanguageTagFromLocale(std::string_view locale) {
    // Drop ".UTF-8" and "@modifier"; unify '-' and '_'.
    std::string s(locale.substr(0, locale.find_first_of(".@")));
    for (char& c : s)
        if (c == '-') c = '_';
    if (s.empty() || s == "C" || s == "POSIX") return "en";
    const std::string lang = Lower(s.substr(0, s.find('_')));
    if (lang.empty()) return "en";
    if (lang == "zh") {
        // Underscores on both sides make whole parts match: "zh_TW" gives "_tw_" and "zh_Hant_HK"
        // gives "_hant_hk_", both traditional. "zh" alone is simplified.
        std::string rest = s.find('_') == std::string::npos ? "" : Lower(s.substr(s.find('_')));
        rest += '_';
        for (const char* trad : {"_hant_", "_tw_", "_hk_", "_mo_"})
            if (rest.find(trad) != std::string::npos) return "zh-Hant";
        return "zh-Hans";
    }
    return lang;
}

std::unique_ptr<Platform> MakeDesktopPlatform(std::filesystem::path writableDir,
                                              std::string urlOpener) {
    return std::make_unique<DesktopPlatform>(std::move(writableDir), std::move(urlOpener));
}

RecordingPlatform::RecordingPlatform(std::filesystem::path writableDir)
    : writable(std::move(writableDir)) {
    if (writable.empty()) {
        // Unique per process and object; only made on disk when somebody writes there.
        static std::atomic<unsigned> counter{0};
        const unsigned salt = std::random_device{}();
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec);
        if (ec) tmp = "/tmp";
        writable = tmp / ("plinkoro-" + std::to_string(getpid()) + "-" + std::to_string(salt) +
                          "-" + std::to_string(counter++));
        // Marks the folder as this object's own; one passed in by the caller is not deleted.
        ownsWritable_ = true;
    }
}

RecordingPlatform::~RecordingPlatform() {
    if (!ownsWritable_) return;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do; a folder that was not made is no error.
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
}

std::string RecordingPlatform::SystemLanguage() const {
    return langOverride_.empty() ? language : langOverride_;
}

std::filesystem::path RecordingPlatform::WritableDir() const {
    return EnsureDir(writable);
}

}  // namespace eng
