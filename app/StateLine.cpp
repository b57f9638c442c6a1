/*
 * Builds the state line by polling the engine, the play, save and coin managers, the UI and the ad
 * classes once, and appending each value to a single string through a small JSON writer. The
 * writer tracks one flag, which decides whether a comma goes before the next item, so calls must
 * follow JSON's own order: open, key, value, close. Each source is tested for presence first, and
 * a missing one yields a default value rather than a missing field, so readers find the same keys
 * before and during a game.
 */
#include "app/StateLine.h"

#include <charconv>
#include <cmath>

#include "ads/AdManager.h"
#include "ads/LocalAdNetwork.h"
#include "app/Script.h"
#include "board/Brick.h"
#include "board/GamePlayManager.h"
#include "board/MergeRules.h"
#include "board/MoneyManager.h"
#include "board/Next.h"
#include "engine/Compat.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "flow/GameManager.h"
#include "save/GameDataManager.h"
#include "screens/EUIWindow.h"
#include "screens/GameUIManager.h"

namespace app {
namespace {

// A small writer: the line is short, and floats must print as the shortest text
// that reads back as the same float, so that two runs compare equal text for
// equal state.
class Json {
public:
    // Leaves fresh_ set so that the value which follows gets no comma. The name is written without
    // escaping, so it must hold no quotes, backslashes or control characters.
    void Key(const char* k) {
        Sep();
        s_ += '"';
        s_ += k;
        s_ += "\":";
        fresh_ = true;
    }
    void Int(long long v) {
        Sep();
        s_ += std::to_string(v);
    }
    void UInt(uint64_t v) {
        Sep();
        s_ += std::to_string(v);
    }
    // A float widened to double would print its rounding noise: 0.1f would come out as
    // 0.10000000149011612. Narrowing it back first gives 0.1. Pass single = false for values that
    // are doubles at the source.
    void Float(double v, bool single = true) {
        Sep();
        // JSON has no text for infinity or NaN, so null keeps the line parseable.
        if (!std::isfinite(v)) {
            s_ += "null";
            return;
        }
        char buf[64];
        auto r = single ? eng::compat::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                        : eng::compat::to_chars(buf, buf + sizeof buf, v);
        // to_chars writes no terminating zero; r.ptr marks the end of the digits.
        s_.append(buf, r.ptr);
    }
    void Bool(bool b) {
        Sep();
        s_ += b ? "true" : "false";
    }
    void Str(const std::string& v) {
        Sep();
        s_ += '"';
        for (char c : v) {
            if (c == '"' || c == '\\') {
                s_ += '\\';
                s_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                s_ += buf;
            } else {
                s_ += c;
            }
        }
        s_ += '"';
    }
    void Open(char c) {
        Sep();
        s_ += c;
        fresh_ = true;
    }
    // Clearing the flag matters after an empty container: "[]" leaves fresh_ set by Open, and the
    // next sibling would lose its comma.
    void Close(char c) {
        s_ += c;
        fresh_ = false;
    }
    // Moves the text out, so this is the last call on a writer.
    std::string Take() { return std::move(s_); }

private:
    // Runs before each key, value and opening bracket. For {"a":1,"b":2}, Open and Key("a") set
    // the flag, so "a" and 1 get no comma; Int(1) leaves it clear, so Key("b") writes one.
    void Sep() {
        if (!fresh_) s_ += ',';
        fresh_ = false;
    }
    std::string s_;
    bool fresh_ = true;
};

}  // namespace

std::string BuildStateLine(const std::optional<AutoplayCounts>& autoplay) {
    Json j;
    j.Open('{');
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    j.Key("frame");
    j.UInt(engine ? engine->time().frameCount : 0);
    j.Key("time");
    // Engine time is printed at double precision, unlike the other fractions in the line.
    j.Float(engine ? engine->time().time : 0, false);

    // HasInstance is asked before Instance throughout, and the pointers stay null for services
    // that do not exist yet.
    GamePlayManager* play = GamePlayManager::HasInstance() ? GamePlayManager::Instance() : nullptr;
    GameDataManager* data = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
    MoneyManager* coin = MoneyManager::HasInstance() ? MoneyManager::Instance() : nullptr;

    j.Key("state");
    j.Str(GameStateName(play ? static_cast<int>(play->State()) : 0));
    j.Key("mode");
    j.Int(data ? static_cast<int>(data->GameMode()) : 0);
    j.Key("level");
    j.Int(data ? data->GameLevel() : 0);
    j.Key("score");
    j.Int(play ? play->Score() : 0);
    j.Key("best");
    // The running game's best score takes precedence; the saved one stands in while there is no
    // play manager.
    j.Int(play ? play->MaxSocre() : (data ? data->MaxScore() : 0));
    j.Key("money");
    j.Int(data ? data->Money() : 0);
    j.Key("getMoney");
    j.Int(play ? play->GetMoney : 0);
    j.Key("continues");
    j.Int(play ? play->ContinueGameTime() : 0);
    j.Key("gameTime");
    j.Float(play ? play->GameTime() : 0);
    j.Key("downValue");
    j.Float(play ? play->DownValue() : 0);
    j.Key("boardY");
    j.Float(play && play->ContentRoot() ? play->ContentRoot()->localPosition().y : 0);

    j.Key("columns");
    j.Open('[');
    // Walks the column numbers rather than the map, so a column without an entry still gives an
    // empty array and the positions in the outer array stay equal to column numbers.
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        j.Open('[');
        if (play) {
            auto it = play->BricksDic().find(c);
            if (it != play->BricksDic().end())
                for (const Brick* b : it->second) j.Int(b ? b->m_Number : 0);
        }
        j.Close(']');
    }
    j.Close(']');

    const Next* next = play ? play->NextDisplay() : nullptr;
    j.Key("next");
    j.Open('{');
    j.Key("column");
    // Without a display the column reads 2, the middle of columns 0 to 4, while the value reads 0.
    j.Int(next ? next->Index() : 2);
    j.Key("value");
    j.Int(next ? next->Value() : 0);
    j.Close('}');

    j.Key("coin");
    j.Open('{');
    j.Key("shown");
    j.Bool(coin && coin->State());
    j.Key("column");
    j.Int(coin ? coin->Array() : 0);
    j.Key("index");
    j.Int(coin ? coin->Index() : 0);
    j.Close('}');

    j.Key("combineTimes");
    j.Int(play ? play->CombineTimes() : 0);
    j.Key("mergeCounts");
    j.Open('{');
    // Doubling visits 2, 4, 8 and so on up to kMaxValue. Values with no entry are written as 0,
    // and find is used so that reading does not add entries to the map.
    for (int n = 2; n <= MergeRules::kMaxValue; n *= 2) {
        const std::string key = std::to_string(n);
        j.Key(key.c_str());
        int count = 0;
        if (play) {
            auto it = play->BrickNumDic().find(n);
            if (it != play->BrickNumDic().end()) count = it->second;
        }
        j.Int(count);
    }
    j.Close('}');

    j.Key("win");
    j.Bool(play && play->GameWin);
    j.Key("panels");
    j.Open('[');
    if (GameUIManager::HasInstance()) {
        const GameUIManager* ui = GameUIManager::Instance();
        // Shown panels are listed in enum order, whatever order they were opened in.
        for (size_t w = 0; w < kEUIWindowNames.size(); ++w) {
            const auto window = static_cast<EUIWindow>(w);
            if (ui->IsUIState(window)) j.Str(std::string(kEUIWindowNames.Name(window)));
        }
    }
    j.Close(']');
    // The system prompt's text while it shows ("" when none shows).
    j.Key("prompt");
    {
        std::string prompt;
        if (GameUIManager::HasInstance()) {
            const GameUIManager* ui = GameUIManager::Instance();
            // activeInHierarchy is also false when a parent is hidden, so a prompt under an
            // inactive parent counts as not showing.
            if (ui->m_systemPrompt && ui->m_systemPrompt->activeInHierarchy())
                prompt = ui->PromptText();
        }
        j.Str(prompt);
    }
    // The rewarded video under way and whether its result came back (0 idle, 1 awaited,
    // 2 delivered), and whether an ad or a video is on screen.
    j.Key("video");
    j.Open('{');
    {
        // Indexed by the integer value of VideoType, so the order of the names must match that
        // enum.
        static constexpr const char* kVideo[] = {"unknow", "open", "resume",    "pause",
                                                 "end",    "test", "overVideo", "doubleVideo"};
        const GameManager* game = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
        const int type = game ? static_cast<int>(game->VideoType()) : 0;
        j.Key("type");
        // The range check keeps a value outside 0 to 7 from reading past the table; it prints the
        // same name as type 0.
        j.Str(type >= 0 && type < 8 ? kVideo[type] : "unknow");
        j.Key("callback");
        j.Int(game ? game->IsCallBack() : 0);
        j.Key("showAd");
        j.Bool(game && game->m_ShowAd);
    }
    j.Close('}');
    // The ad network: whether the driver uses it, the surface on screen, and each format's
    // load state.
    j.Key("ads");
    j.Open('{');
    {
        const LocalAdNetwork* net = LocalAdNetwork::Instance();
        const AdManager* driver = AdManager::Instance();
        j.Key("network");
        // False both when there is no driver and when the driver reports editor mode.
        j.Bool(driver && !driver->IsEditor());
        j.Key("screen");
        j.Str(LocalAdNetwork::Name(net ? net->surface() : LocalAdNetwork::Surface::None));
        j.Key("left");
        j.Float(net ? net->remaining() : 0);
        j.Key("banner");
        j.Bool(net && net->bannerShown());
        for (auto f : {LocalAdNetwork::Format::Banner, LocalAdNetwork::Format::Interstitial,
                       LocalAdNetwork::Format::Video, LocalAdNetwork::Format::Video2}) {
            // The key is the format's name plus "State", as in bannerState, so renaming a format
            // would change a field that other tools read.
            const std::string key = std::string(LocalAdNetwork::Name(f)) + "State";
            j.Key(key.c_str());
            j.Str(LocalAdNetwork::Name(net ? net->state(f) : LocalAdNetwork::LoadState::Idle));
        }
    }
    j.Close('}');
    // Whether shakes, fireworks and pulses play as short fades.
    j.Key("motion");
    j.Str(GameDataManager::HasInstance() && GameDataManager::Instance()->ReducedMotion() ? "reduced"
                                                                                         : "full");
    // The whole object is left out when no counts are passed, so its absence differs from zero
    // shots.
    if (autoplay) {
        j.Key("autoplay");
        j.Open('{');
        j.Key("shots");
        j.UInt(autoplay->shots);
        j.Key("games");
        j.UInt(autoplay->games);
        j.Close('}');
    }
    j.Close('}');
    return j.Take();
}

}  // namespace app
