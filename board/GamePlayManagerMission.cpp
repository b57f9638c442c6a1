// The mission display of level mode.
#include <charconv>
#include <string_view>

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/SiteFactoryManager.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

// When no icon exists, onlyIfFound keeps the current picture, number and progress untouched;
// without it the picture is emptied and m_MissionNum becomes 0. The number is taken from the
// sprite found, not from the argument, and RefreshGamingLevelUINum counts by it.
void GamePlayManager::SetMissionPicture(int number, bool onlyIfFound) {
    if (!m_NumberImage) return;
    eng::SpritePtr sp = ConfigeManager::Instance()->GetValueIcon(number);
    if (!sp && onlyIfFound) return;
    m_NumberImage->SetSprite(sp);
    m_MissionNum = sp ? NumberOfPicture(*sp) : 0;
    // Real progress is 0 or more, so -1 makes the next refresh write its text even if the count is
    // the same as before.
    m_ShownProgress = -1;
}

void GamePlayManager::SetTargetText(int count) {
    SetText(TargetText(), count);
}

void GamePlayManager::missionRefresh() {
    if (GameDataManager::Instance()->GameMode() != GameMode::Level) return;
    if (!TargetText()) return;
    const auto* level = GameLevelManger::Instance();
    const auto& mission = level->MissionData();
    switch (level->CurMission()) {
        case Missiontype::Existnum:
        case Missiontype::Mergenum:
            if (mission.empty()) return;
            SetMissionPicture(mission.front().first, true);
            SetTargetText(mission.front().second);
            break;
        case Missiontype::Position: {
            auto* sites = SiteFactoryManager::Instance();
            for (const auto& [slot, number] : mission) {
                if (number == 0) continue;
                SetMissionPicture(number, false);
                // A slot numbers the board row by row, five to a row: slot 7 becomes (2, 1). With
                // several numbers in the mission, the last non-zero one decides the picture.
                sites->CreateSite(slot % 5, slot / 5);
            }
            // Read after the loop, when the sites of this mission have been created.
            SetTargetText(sites->GetListNum());
            break;
        }
        default:
            break;
    }
}

void GamePlayManager::RefreshGamingLevelUINum() {
    if (GameDataManager::Instance()->GameMode() != GameMode::Level) return;
    eng::Text* text = ProgressText();
    if (!text) return;
    // Stays -1 when there is nothing to report, such as a number with no entry in m_BrickNumDic,
    // and the text is then left as it is.
    int progress = -1;
    const int num = m_MissionNum;
    switch (GameLevelManger::Instance()->CurMission()) {
        case Missiontype::Existnum:
            progress = GetMapNumCount(num);
            break;
        case Missiontype::Mergenum:
            if (auto it = m_BrickNumDic.find(num); it != m_BrickNumDic.end()) progress = it->second;
            break;
        case Missiontype::Position:
            if (m_BrickNumDic.count(num))
                progress = SiteFactoryManager::Instance()->GetCompleteNum();
            break;
        default:
            break;
    }
    // An unchanged count returns early, so the text is set only when the figure differs.
    if (progress < 0 || progress == m_ShownProgress) return;
    m_ShownProgress = progress;
    SetText(text, progress);
}
