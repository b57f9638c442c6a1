/*
 * Answers picture lookups for the skin in use and keeps the list of configured skins with an index
 * by type. Init has to run before Find can return anything, because Find goes through the index
 * and the index holds positions in the list. GetSpriteByName and GetValueIcon build on Find, with
 * the skin in use taken from GameDataManager at each call. Screen capture is separate: it leaves
 * its picture in m_WinTexture for sharing.
 */
#include "save/ConfigeManager.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "save/GameDataManager.h"

void ConfigeManager::Init() {
    if (m_ConfigList.empty()) {
        std::string path = "Json/";
        path += kSkinListTable;
        if (auto text = eng::Current().resources().LoadText(path)) {
            m_ConfigList = ReadSkinList(*text);
        } else {
            DebugTool::Error("skin list \"Json/SkinList\" is missing: no skin is configured");
        }
    }
    // The index is rebuilt even when the list was set beforehand, and the noted change makes
    // earlier LookupMarks differ. For a skin listed twice, try_emplace keeps the first position.
    m_ConfigDic.clear();
    SkinInfo::NoteChange();
    for (size_t i = 0; i < m_ConfigList.size(); ++i)
        m_ConfigDic.try_emplace(m_ConfigList[i].Type(), i);
}

// The pointer goes into m_ConfigList, so it must not be kept while the list can grow or be
// replaced. The size check covers a list shortened since Init.
SkinInfo* ConfigeManager::Find(SkinType type) {
    auto it = m_ConfigDic.find(type);
    if (it == m_ConfigDic.end() || it->second >= m_ConfigList.size()) return nullptr;
    return &m_ConfigList[it->second];
}

eng::SpritePtr ConfigeManager::GetSpriteByName(std::string_view name) {
    SkinInfo* skin = Find(GameDataManager::Instance()->m_UseSkinType);
    if (!skin) return nullptr;
    if (eng::SpritePtr sp = skin->GetSpriteByName(name)) return sp;
    SkinInfo* base = Find(SkinType::DAY);
    return base ? base->GetSpriteByName(name) : nullptr;
}

ConfigeManager::LookupMark ConfigeManager::Mark() const {
    return {SkinInfo::Changes(), GameDataManager::Instance()->m_UseSkinType};
}

eng::SpritePtr ConfigeManager::GetValueIcon(int value) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so 16 are enough and `ec` needs no
    // check. to_chars writes no terminator; the length comes from `end`, so 128 gives the name
    // "128".
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return GetSpriteByName(std::string_view(buf, static_cast<size_t>(end - buf)));
}

void ConfigeManager::CaptureScreenshot(std::function<void()> callback) {
    // A newer capture's callback replaces one that has not run yet.
    m_CallBack = std::move(callback);
    eng::Current().CaptureScreenshot(
        std::string(kCaptureFile), [this](bool ok, const std::filesystem::path& file) {
            if (ok) {
                int w = 0, h = 0;
                if (eng::ReadPngSize(file, w, h))
                    m_WinTexture = std::make_shared<eng::Sprite>("WinTexture", file, w, h);
            } else {
                DebugTool::Warn("screen capture failed; sharing keeps the last picture");
            }
            // The callback is moved out and the member cleared before the call, so a callback that
            // starts another capture can store a new one without losing it.
            auto call = std::move(m_CallBack);
            m_CallBack = nullptr;
            if (call) call();
        });
}

std::vector<SkinInfo> ConfigeManager::ReadSkinList(std::string_view json) {
    std::vector<SkinInfo> list;
    const nlohmann::json doc = eng::ParseJson(json);
    auto data = doc.is_object() ? doc.find("Data") : doc.end();
    if (doc.is_discarded() || !doc.is_object() || data == doc.end() || !data->is_array()) {
        DebugTool::Error("skin list: no \"Data\" array; no skin is configured");
        return list;
    }
    for (const auto& e : *data) {
        std::optional<SkinType> type;
        // -1 stands for "no price read": a missing or non-integer price fails the same `price < 0`
        // test as a negative one, while 0 is accepted.
        int price = -1;
        if (e.is_object()) {
            if (auto t = e.find("m_Type"); t != e.end()) {
                if (t->is_string())
                    type = skin_type::FromName(t->get<std::string>());
                else if (t->is_number_integer())
                    type = skin_type::FromNumber(t->get<int>());
            }
            if (auto p = e.find("m_Price"); p != e.end() && p->is_number_integer())
                price = p->get<int>();
        }
        if (!type || *type == SkinType::unkown || price < 0) {
            DebugTool::Warn("skin list: an entry without a skin name and a price skipped: " +
                            e.dump());
            continue;
        }
        list.emplace_back(*type, price);
    }
    return list;
}
