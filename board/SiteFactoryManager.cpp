/*
 * Lays markers over the board and checks them against the play service's columns on each update of
 * a position mission. CreateSite fills the list that Update walks, and Clear destroys the markers
 * and empties it together with the count.
 */
#include "board/SiteFactoryManager.h"

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/Site.h"
#include "core/GameConstant.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "save/GameDataManager.h"

Site* SiteFactoryManager::CreateSite(int array, int index) {
    if (!m_pre) return nullptr;
    eng::Node* n = m_pre->Clone(node(), true);
    n->SetLocalScale(1.0f);
    // Indexes grow downwards: column 2, index 3 lies two brick sizes right and three down.
    n->SetLocalPosition({static_cast<float>(GameConstant::BrickSize * array),
                         static_cast<float>(-GameConstant::BrickSize * index), 0});
    auto* site = n->AddComponent<Site>();
    site->m_Array = array;
    site->m_Index = index;
    m_SiteList.push_back(site);
    return site;
}

void SiteFactoryManager::Clear() {
    for (Site* s : m_SiteList) s->node()->Destroy();
    m_SiteList.clear();
    m_CompleteCount = 0;
}

void SiteFactoryManager::Update(float) {
    if (GameDataManager::Instance()->GameMode() != GameMode::Level) return;
    if (!GameLevelManger::HasInstance() ||
        GameLevelManger::Instance()->CurMission() != Missiontype::Position)
        return;
    if (!m_Dic && GamePlayManager::HasInstance()) m_Dic = &GamePlayManager::Instance()->BricksDic();
    const int wanted =
        GamePlayManager::HasInstance() ? GamePlayManager::Instance()->GetMissionNum() : 0;
    // Recounted from zero, so a marker whose brick has changed or gone stops counting.
    m_CompleteCount = 0;
    for (Site* s : m_SiteList) {
        bool done = false;
        if (m_Dic) {
            auto it = m_Dic->find(s->m_Array);
            // The column may be absent or too short: index 2 needs at least three bricks, so the
            // size is tested before the slot is read.
            done = it != m_Dic->end() && static_cast<int>(it->second.size()) > s->m_Index &&
                   it->second[s->m_Index]->m_Number == wanted;
        }
        if (done) ++m_CompleteCount;
        if (auto* img = s->node()->GetComponent<eng::Image>()) {
            const float alpha = done ? 0.5f : 1.0f;
            if (img->color().a != alpha) img->SetAlpha(alpha);
        }
    }
}
