/*
 * Clones the popup template for each score and fills in the clone's text, time and rise before
 * starting it.
 */
#include "board/ScoreHitManager.h"

#include "board/ScoreTweener.h"
#include "engine/Node.h"
#include "engine/Text.h"

void ScoreHitManager::ShowScore(int score, eng::Vec3 position) {
    if (!m_ScoreHit) return;
    eng::Node* n = m_ScoreHit->Clone(node(), true);
    auto* popup = n->AddComponent<ScoreTweener>();
    popup->m_Score = n->GetComponentInChildren<eng::Text>();
    popup->m_time = m_time;
    popup->m_Offset = m_Offset;
    popup->Show(score, position);
}
