#include "fx/AudioManager.h"

#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "save/GameDataManager.h"

namespace {

// One clip path of the table; a wrong or missing entry leaves that cue silent.
std::string ClipEntry(const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        DebugTool::WarnFormat("sound table: no clip for \"{0}\"; that cue is silent", {key});
        return {};
    }
    if (!it->is_string()) {
        DebugTool::WarnFormat("sound table: \"{0}\" is not a clip path; that cue is silent", {key});
        return {};
    }
    return it->get<std::string>();
}

// Clips are checked once here, so that a misspelt name shows at start-up rather than as a
// quiet game. A clip not found is kept: the sound device reports it again when it plays.
void CheckClip(const std::string& clip) {
    if (clip.empty()) return;
    if (!eng::Current().resources().Resolve(clip, {".wav", ".ogg"}))
        DebugTool::WarnFormat("sound table: clip \"{0}\" not found", {clip});
}

}  // namespace

void AudioManager::Awake() {
    MonoSingleton::Awake();
    LoadClips();
}

void AudioManager::Init() {
    if (!m_Loaded) LoadClips();
}

void AudioManager::LoadClips() {
    m_Loaded = true;
    m_Combine.clear();
    m_Hit.clear();
    m_Money.clear();
    m_Win.clear();
    m_Fail.clear();
    m_Caidai.clear();
    m_Resurgence.clear();

    const auto text = eng::Current().resources().LoadText(kClipTable);
    if (!text) {
        DebugTool::Warn("sound table missing: the game is silent");
        return;
    }
    const auto doc = eng::ParseJson(*text, /*allowComments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        DebugTool::Warn("sound table is not a JSON object: the game is silent");
        return;
    }
    if (auto it = doc.find("combine"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            if (e.is_string() && !e.get_ref<const std::string&>().empty()) {
                m_Combine.push_back(e.get<std::string>());
            } else {
                DebugTool::Warn("sound table: a merge clip is not a clip path; skipped");
            }
        }
    } else {
        DebugTool::Warn("sound table: no merge clip list; merges are silent");
    }
    m_Hit = ClipEntry(doc, "hit");
    m_Money = ClipEntry(doc, "money");
    m_Win = ClipEntry(doc, "win");
    m_Fail = ClipEntry(doc, "fail");
    m_Caidai = ClipEntry(doc, "caidai");
    m_Resurgence = ClipEntry(doc, "resurgence");

    for (const auto& c : m_Combine) CheckClip(c);
    for (const std::string* c : {&m_Hit, &m_Money, &m_Win, &m_Fail, &m_Caidai, &m_Resurgence})
        CheckClip(*c);
}

bool AudioManager::SoundOn() {
    return GameDataManager::Instance()->Audio();
}

void AudioManager::Play(const std::string& clip) {
    if (clip.empty() || !SoundOn()) return;
    eng::Current().audio().Play(clip, 1);
}

void AudioManager::PlayCombineAudio(int count) {
    if (m_Combine.empty()) return;
    const int last = static_cast<int>(m_Combine.size()) - 1;
    // A count below 0 is no chain position the board makes; it gets the first clip.
    const int i = count < 0 ? 0 : (count > last ? last : count);
    Play(m_Combine[static_cast<size_t>(i)]);
}

void AudioManager::PlayHitAudio() {
    Play(m_Hit);
}

void AudioManager::PlayMoneyAudio() {
    Play(m_Money);
}

void AudioManager::PlayCaidaiAudio() {
    Play(m_Caidai);
}

void AudioManager::PlayResurgenceAudio() {
    Play(m_Resurgence);
}

void AudioManager::PlayWinAudio(std::function<void()> call, float delay) {
    StartSequence(m_Win, std::move(call), delay);
}

void AudioManager::PlayFailAudio(std::function<void()> call, float delay) {
    StartSequence(m_Fail, std::move(call), delay);
}

void AudioManager::StartSequence(const std::string& clip, std::function<void()> call, float delay) {
    Play(clip);
    // Without a callback the wait would have nothing to wait for.
    if (call) eng::Current().routines().Start(ThenCall(std::move(call), delay), this);
}

eng::Routine AudioManager::ThenCall(std::function<void()> call, float delay) {
    co_await eng::WaitSeconds{delay};
    call();
}
