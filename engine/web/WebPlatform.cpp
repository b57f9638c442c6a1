/*
 * Each service is a thin step over a plk_ call or the C library, so most of the work here is
 * checking and converting what passes between them. Links go through a scheme check first, and the
 * factory at the end hands out the class as a plain Platform.
 */
#include "engine/web/WebPlatform.h"

#include <cctype>
#include <system_error>

#include "engine/Log.h"
#include "engine/web/WebCalls.h"

namespace eng::web {
namespace {

// `prefix` must be given in lower case, since just the characters of `s` are lowered: "HTTPS:"
// matches "https:".
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

class WebPlatform : public Platform {
public:
    explicit WebPlatform(std::filesystem::path dir) : dir_(std::move(dir)) {}

    std::string SystemLanguage() const override {
        if (!langOverride_.empty()) return langOverride_;
        char tag[64] = {};
        plk_language(tag, sizeof tag);
        return LanguageTagFromLocale(tag);
    }
    LocalDateTime Now() const override {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        // The C library counts years from 1900 and months and days of the year from 0, so 1
        // January comes out as month 1, day 1 of the year.
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,    tm.tm_hour,
                tm.tm_min,         tm.tm_sec,     tm.tm_yday + 1};
    }
    void Vibrate() override { plk_vibrate(40); }
    void OpenURL(const std::string& url) override {
        const bool allowed = StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:") ||
                             StartsWithNoCase(url, "mailto:");
        // c_str() would end at an embedded NUL, so such a link is refused rather than opened cut
        // short.
        if (!allowed || url.find('\0') != std::string::npos) {
            log::Warn("platform: refusing to open URL " + url.substr(0, url.find('\0')));
            return;
        }
        log::Info("platform: opening " + url);
        plk_open_url(url.c_str());
    }
    void Share(const std::string& text, const std::string& picturePath) override {
        plk_share(text.c_str(), picturePath.c_str());
    }
    std::filesystem::path WritableDir() const override {
        // With an error code a failed creation does not throw; the path is returned either way.
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        return dir_;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace

std::unique_ptr<Platform> MakeWebPlatform(std::filesystem::path writableDir) {
    return std::make_unique<WebPlatform>(std::move(writableDir));
}

}  // namespace eng::web
