#include "board/Next.h"

#include "board/Brick.h"
#include "core/GameConstant.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "save/ConfigeManager.h"

void Next::Awake() {
    node()->SetLocalPosition({0, kY, 0});
    m_Image = node()->GetComponent<eng::Image>();
    if (m_Image) m_Image->SetRaycastTarget(false);
}

void Next::Init(int index, int value) {
    // Aiming calls this every frame while the pointer is held; only a real change of the
    // number looks the picture up again.
    if (!m_Pictured || value != m_Value) {
        m_Value = value;
        NextRefresh();
    }
    m_Index = index;
    node()->SetSize(Brick::kPictureSize);
    node()->SetLocalPosition({static_cast<float>((index - 2) * GameConstant::BrickSize), kY, 0});
    node()->SetActive(true);
}

void Next::NextRefresh() {
    m_Pictured = true;
    if (m_Image) m_Image->SetSprite(ConfigeManager::Instance()->GetValueIcon(m_Value));
}
