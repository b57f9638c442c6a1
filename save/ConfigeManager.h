#pragma once
// The configured skins and the picture lookup in the skin in use, plus the screen capture
// used for sharing.
#include <filesystem>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/Bundle.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "save/SkinInfo.h"
#include "save/SkinType.h"

class ConfigeManager : public Toolkit::MonoSingleton<ConfigeManager> {
public:
    // Name of the skin list table under "Json/".
    static constexpr std::string_view kSkinListTable = "SkinList";

    // Builds the index of the skin list. When the scene has not set a list, the shipped
    // table is read first.
    void Init() override;

    // The skin list, in display order. Set before Init to replace the shipped one.
    std::vector<SkinInfo>& Config() { return m_ConfigList; }
    // The entry of a skin, or null when the skin is not configured.
    SkinInfo* Find(SkinType type);

    // The picture `name` of the skin in use, falling back to the base skin; null when the
    // skin in use is not configured or neither skin has the picture.
    eng::SpritePtr GetSpriteByName(std::string_view name);
    // Tells whether GetSpriteByName may answer a name otherwise than it did: it does not as
    // long as the mark stays the same (the skin in use and every skin's pictures unchanged).
    struct LookupMark {
        uint64_t changes = 0;
        SkinType skin = SkinType::DAY;
        bool operator==(const LookupMark&) const = default;
    };
    LookupMark Mark() const;
    eng::SpritePtr GetValueIcon(int value);

    // Pictures come from the resources directly, so nothing ever has to be waited for.
    bool IsABComplete() const { return true; }

    // Captures the screen at the end of this frame into the share file, then runs
    // `callback` (also when the capture failed: the game must go on).
    void CaptureScreenshot(std::function<void()> callback);
    const eng::SpritePtr& WinTexture() const { return m_WinTexture; }
    static constexpr std::string_view kCaptureFile = "Plinkoro-GameOver-Screen.png";

    // Reads the skin list table; entries that cannot be read are skipped and logged.
    static std::vector<SkinInfo> ReadSkinList(std::string_view json);

    std::vector<SkinInfo> m_ConfigList;
    // Skin -> position in m_ConfigList (positions stay valid if the list grows later).
    std::unordered_map<SkinType, size_t> m_ConfigDic;
    int success = 0;
    std::function<void()> m_CallBack;
    eng::SpritePtr m_WinTexture;

    // --- skin resource bundles (save/ConfigeManagerBundles.cpp) ---
    // Loads the bundles of the skin in use and of the base skin, one after the other, then
    // sets `success` and has the controller apply the skin in use.
    void Startload();
    // The same, for game start-up: the bundle files are read from the second frame on, so
    // the worker that reads them neither competes with building the game and drawing the
    // first frame nor starts at all in a run of a single frame. Whether a skin's bundle is
    // wanted is still decided at once, before anything looks a picture up.
    void StartloadAfterFirstFrame();
    // How the skin in use is applied to the whole interface once the bundles are in: the
    // controller sets it (it sits above the saved state); unset, nothing is applied.
    std::function<void(SkinType)> m_ApplySkin;
    // A timed sequence: fills the skin's picture cache from its bundle file unless it holds
    // pictures already, then runs `call`. A skin that is not configured, a missing or a
    // corrupt bundle is logged and loads nothing; `call` runs all the same.
    eng::Routine loadAndUnload(SkinType type, std::function<void()> call);
    // Loads the bundle of `newSkin` (then runs `call`) and empties the cache of `oldSkin`,
    // unless that is the base skin, whose pictures every skin falls back to.
    void LoadNewSkinAB(SkinType oldSkin, SkinType newSkin, std::function<void()> call);

private:
    eng::Routine StartloadRoutine(bool afterFirstFrame);
    // loadAndUnload, reading the file only once the first frame is out when asked to.
    eng::Routine LoadSkinBundle(SkinType type, std::function<void()> call, bool afterFirstFrame);
    eng::BundleLoader& Loader();
    // Joins its worker thread when the service goes.
    std::unique_ptr<eng::BundleLoader> m_Loader;
    // --- end of skin resource bundles ---
};
