#pragma once
// The language service: every text the player reads is looked up here by key.
//
// The language follows the device at every launch (the platform's preferred locale, or
// --lang): Chinese and Simplified Chinese give ChineseSimplified, Traditional Chinese gives
// ChineseTraditional, anything else English. The choice is stored under "Localization_Key"
// and read back from the store on every question. A sheet is the table
// "Json/LocalizationData<n>" (the game uses sheet 0); it is loaded on its first lookup.
//
//   Localization::instance()->GetLable("GOLDNOTENOUGH", 0)        -> "Not enough coins"
//   Localization::instance()->GetLable("LEVELNO", "12", 0)        -> "Level 12" ({0} filled)
//
// A key the sheet lacks gives the key itself, so a missing text shows on screen as its key
// and never breaks anything (it is logged once). Adding a text: a row in
// data/Json/LocalizationData0.json (docs/ARCHITECTURE.md, "Texts and languages").
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Singleton.h"
#include "localization/LanguageEnum.h"

class Localization : public Singleton<Localization> {
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    static constexpr std::string_view Key = "Localization_Key";

    // The text of `key` in the sheet, or `key` itself when the sheet has no such key.
    std::string GetLable(std::string_view key, int sheetIndex);
    // The text with `obj` in place of {0}; `key` itself, unformatted, when missing.
    std::string GetLable(std::string_view key, std::string_view obj, int sheetIndex);

    // The chosen language, as the store holds it (default ChineseSimplified).
    LanguageEnum CurrentLanguage() const;
    // Stores the language, reloads every loaded sheet in it and tells the listeners.
    void ResetLanguage(LanguageEnum systemLanguage);
    // (Re)loads one sheet in a language.
    void SetLanguage(LanguageEnum systemLanguage, int sheetIndex);
    // Loads the sheet in CurrentLanguage unless it is loaded.
    void CheckLanguageSheet(int sheetIndex);
    // Forgets a loaded sheet; its next lookup loads it again.
    void ReleaseLanguageSheet(int sheetIndex);

    // OnChangeLanguage: listeners told that the language changed.
    ListenerId SubscribeChangeLanguage(Listener listener);
    void UnsubscribeChangeLanguage(ListenerId id);
    size_t changeLanguageListeners() const { return m_OnChangeLanguage.size(); }

    // The language a platform language tag stands for ("zh", "zh-Hans", "zh-CN" give
    // ChineseSimplified; "zh-Hant", "zh-TW", "zh-HK" ChineseTraditional; others English).
    static LanguageEnum FromSystemLanguage(std::string_view tag);
    // Whether the device's own language is a Chinese one (the font-size rule of labels).
    static bool DeviceIsChinese();

    // sheet -> key -> text, for the sheets loaded so far.
    std::map<int, std::unordered_map<std::string, std::string>> languageDic;

private:
    friend class Singleton<Localization>;
    // Chooses the language from the device, once per run.
    Localization();

    std::map<ListenerId, Listener> m_OnChangeLanguage;
    ListenerId m_NextListener = 1;
    std::set<std::string, std::less<>> m_ReportedMissing;
};
