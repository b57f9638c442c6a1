/*
 * Holds the texts of the loaded sheets in memory, one language at a time, and answers lookups from
 * there. A lookup first makes sure its sheet is in languageDic, loading it in the language read
 * back from the store. A language change keeps a fixed order: the store is written, the loaded
 * sheets are read again, and the listeners are called last, so what they look up is already in the
 * new language. The constructor takes the same path before there are sheets or listeners.
 */
#include "localization/Localization.h"

#include <string>
#include <vector>

#include "core/DebugTool.h"
#include "core/ReadJson.h"
#include "engine/Engine.h"
#include "localization/LocalizationData.h"

namespace {

constexpr std::string_view kSheetName = "LocalizationData";

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

Localization::Localization() {
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    const std::string device = engine ? engine->platform().SystemLanguage() : std::string();
    ResetLanguage(FromSystemLanguage(device));
}

// The lowercased tag must be "zh" or start with "zh-" or "zh_", so another code that merely begins
// with those letters gives English, as does an empty tag. "zh_TW" becomes "zh_tw", which has "tw"
// after the first two letters: ChineseTraditional. "zh-CN" has none of the four marks:
// ChineseSimplified.
LanguageEnum Localization::FromSystemLanguage(std::string_view tag) {
    const std::string t = Lower(tag);
    if (t != "zh" && t.rfind("zh-", 0) != 0 && t.rfind("zh_", 0) != 0) return LanguageEnum::English;
    for (const char* trad : {"hant", "tw", "hk", "mo"})
        if (t.find(trad, 2) != std::string::npos) return LanguageEnum::ChineseTraditional;
    return LanguageEnum::ChineseSimplified;
}

bool Localization::DeviceIsChinese() {
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    return engine &&
           FromSystemLanguage(engine->platform().SystemLanguage()) != LanguageEnum::English;
}

LanguageEnum Localization::CurrentLanguage() const {
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    const int stored = engine ? engine->prefs().GetInt(std::string(Key), 0) : 0;
    // A number no language has (an edited store) reads as English, the table's first column.
    return kLanguageEnumNames.FromNumber(stored).value_or(LanguageEnum::English);
}

void Localization::ResetLanguage(LanguageEnum systemLanguage) {
    if (eng::Engine* engine = eng::Engine::CurrentOrNull())
        engine->prefs().SetInt(std::string(Key), static_cast<int>(systemLanguage));
    // The sheet numbers are collected first because SetLanguage works on languageDic itself, which
    // should not happen in the middle of a walk over it.
    std::vector<int> loaded;
    for (const auto& [sheet, texts] : languageDic) loaded.push_back(sheet);
    for (int sheet : loaded) SetLanguage(systemLanguage, sheet);
    // Copied: a listener may subscribe or unsubscribe while it is told.
    const auto listeners = m_OnChangeLanguage;
    // Ids only grow, so listeners run in the order they subscribed. The count test skips one that
    // an earlier listener has just removed; one added during the round is not in the copy and
    // waits for the next change.
    for (const auto& [id, listener] : listeners)
        if (m_OnChangeLanguage.count(id) && listener) listener();
}

void Localization::SetLanguage(LanguageEnum systemLanguage, int sheetIndex) {
    // The entry is made before the table is read and stays, empty, when the table is missing.
    // CheckLanguageSheet then takes the sheet as loaded, so lookups do not try the file again
    // until it is released or the language is reset.
    auto& texts = languageDic[sheetIndex];
    texts.clear();
    const std::string name = std::string(kSheetName) + std::to_string(sheetIndex);
    const std::optional<LocalizationDataJson> table = ReadJson::GetT<LocalizationDataJson>(name);
    if (!table) {
        DebugTool::WarnFormat("language table \"Json/{0}\" is missing: texts show their keys",
                              {name});
        return;
    }
    const bool chinese = systemLanguage == LanguageEnum::ChineseSimplified ||
                         systemLanguage == LanguageEnum::ChineseTraditional;
    for (const LocalizationData& row : table->Data) {
        // The first row of a key wins; a later one is logged and dropped.
        if (texts.count(row.Key)) {
            DebugTool::Error("Localization Same Key : " + row.Key);
            continue;
        }
        texts.emplace(row.Key, chinese ? row.Zh : row.En);
    }
}

void Localization::CheckLanguageSheet(int sheetIndex) {
    if (!languageDic.count(sheetIndex)) SetLanguage(CurrentLanguage(), sheetIndex);
}

void Localization::ReleaseLanguageSheet(int sheetIndex) {
    languageDic.erase(sheetIndex);
}

std::string Localization::GetLable(std::string_view key, int sheetIndex) {
    CheckLanguageSheet(sheetIndex);
    const auto& texts = languageDic[sheetIndex];
    if (auto it = texts.find(std::string(key)); it != texts.end()) return it->second;
    if (m_ReportedMissing.insert(std::string(key)).second)
        DebugTool::WarnFormat("no text for \"{0}\" in sheet {1}: the key shows", {key, sheetIndex});
    return std::string(key);
}

std::string Localization::GetLable(std::string_view key, std::string_view obj, int sheetIndex) {
    CheckLanguageSheet(sheetIndex);
    const auto& texts = languageDic[sheetIndex];
    auto it = texts.find(std::string(key));
    // The plain overload does the reporting and returns the key.
    if (it == texts.end()) return GetLable(key, sheetIndex);
    // A placeholder other than {0} stays as written rather than failing the text.
    return DebugTool::Format(it->second, {obj});
}

Localization::ListenerId Localization::SubscribeChangeLanguage(Listener listener) {
    // Ids start at 1, which leaves 0 free for LanguageListener to mean "not subscribed".
    const ListenerId id = m_NextListener++;
    m_OnChangeLanguage.emplace(id, std::move(listener));
    return id;
}

void Localization::UnsubscribeChangeLanguage(ListenerId id) {
    m_OnChangeLanguage.erase(id);
}
