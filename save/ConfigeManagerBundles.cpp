// Filling the skins' picture caches from their bundle files.
#include <string>
#include <utility>

#include "core/DebugTool.h"
#include "engine/Engine.h"
#include "save/Bundlename.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

eng::BundleLoader& ConfigeManager::Loader() {
    if (!m_Loader) m_Loader = std::make_unique<eng::BundleLoader>();
    return *m_Loader;
}

void ConfigeManager::Startload() {
    eng::Current().routines().Start(StartloadRoutine(false), this);
}

void ConfigeManager::StartloadAfterFirstFrame() {
    eng::Current().routines().Start(StartloadRoutine(true), this);
}

eng::Routine ConfigeManager::StartloadRoutine(bool afterFirstFrame) {
    eng::RoutineRunner& routines = eng::Current().routines();
    // The skin in use first: it is what the player sees.
    eng::RoutineId id = routines.Start(
        LoadSkinBundle(GameDataManager::Instance()->m_UseSkinType, {}, afterFirstFrame), this);
    while (id != 0 && routines.running(id)) co_await eng::WaitFrame{};
    id = routines.Start(loadAndUnload(SkinType::DAY, {}), this);
    while (id != 0 && routines.running(id)) co_await eng::WaitFrame{};
    success = 1;
    if (m_ApplySkin) m_ApplySkin(GameDataManager::Instance()->m_UseSkinType);
}

eng::Routine ConfigeManager::loadAndUnload(SkinType type, std::function<void()> call) {
    return LoadSkinBundle(type, std::move(call), false);
}

eng::Routine ConfigeManager::LoadSkinBundle(SkinType type, std::function<void()> call,
                                            bool afterFirstFrame) {
    const std::string skinName(skin_type::Name(type));
    SkinInfo* info = Find(type);
    if (!info) {
        DebugTool::Warn("skin bundle: " + skinName + " is not in the skin list; nothing loaded");
    } else if (!info->IsLoad()) {
        const std::string file = bundle_name::FileOf(type);
        auto path = file.empty() ? std::nullopt : eng::Current().resources().Resolve(file, {""});
        if (!path) {
            DebugTool::Error("skin bundle: no file " + file + " for " + skinName +
                             "; its pictures come from the resources");
        } else {
            if (afterFirstFrame) {
                co_await eng::WaitEndOfFrame{};
                co_await eng::WaitFrame{};
            }
            eng::BundleLoader& loader = Loader();
            auto read = loader.LoadBundleAsync(*path);
            while (!read->done()) co_await eng::WaitFrame{};
            if (std::shared_ptr<eng::Bundle> bundle = read->bundle()) {
                auto pictures = loader.LoadAllPicturesAsync(bundle, "UI/" + skinName + "/");
                while (!pictures->done()) co_await eng::WaitFrame{};
                // Looked up again: the list is the scene's setting and may have been rebuilt
                // while we waited.
                if (SkinInfo* target = Find(type)) {
                    for (const eng::SpritePtr& sp : pictures->pictures()) target->AddSprite(sp);
                }
                // The pictures read their bytes from the file; the archive can go. So do the
                // requests, or this sequence would hold the pictures after a switch releases them.
                bundle->Unload();
                pictures.reset();
            }
            read.reset();
        }
    }
    if (call) call();
}

void ConfigeManager::LoadNewSkinAB(SkinType oldSkin, SkinType newSkin, std::function<void()> call) {
    if (oldSkin == newSkin) {
        if (call) call();
        return;
    }
    eng::Current().routines().Start(loadAndUnload(newSkin, std::move(call)), this);
    // Every skin falls back to the base skin's pictures: those stay.
    if (oldSkin != SkinType::DAY) {
        if (SkinInfo* old = Find(oldSkin)) old->ClearSprite();
        eng::Current().resources().UnloadUnused();
    }
}
