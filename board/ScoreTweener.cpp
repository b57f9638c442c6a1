/*
 * Places the popup 280 above the given position, then moves its text by m_Offset and destroys the
 * whole popup once the move completes.
 */
#include "board/ScoreTweener.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Text.h"

void ScoreTweener::Show(int number, eng::Vec3 position) {
    if (m_Score) m_Score->SetText("+" + std::to_string(number));
    node()->SetLocalPosition(position + eng::Vec3{0, 280, 0});
    node()->SetLocalScale(1.0f);
    eng::Node* text = m_Score ? m_Score->node() : node();
    eng::Current()
        .tweens()
        .Move(text, node()->worldPosition() + m_Offset, m_time)
        .OnComplete([this] { node()->Destroy(); });
}
