/*
 * Keeps a brick's slot, number and picture in step and plays its moves. Each move raises m_Tween
 * at its start and lowers it when the tween completes, so other code can tell when the brick is at
 * rest. For a merge, SetCount stores the weight and RefreshNumber() then applies it, changes the
 * picture and reports the new number to the play service.
 */
#include "board/Brick.h"

#include <charconv>
#include <cstring>

#include "board/GamePlayManager.h"
#include "board/MergeRules.h"
#include "core/GameConstant.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "save/ConfigeManager.h"

void Brick::PictureName(int number, char (&out)[16]) {
    if (number > GameConstant::BrickMaxValue || number == MergeRules::kBonusMarker) {
        std::memcpy(out, "-1", 3);
        return;
    }
    // An int takes at most 11 characters, so the text fits and the byte held back takes the
    // terminator.
    auto [end, ec] = std::to_chars(out, out + sizeof out - 1, number);
    *end = '\0';
}

void Brick::Init(int array, int index, int number) {
    m_Array = array;
    m_Index = index;
    m_Number = number;
    if (!m_Image) m_Image = node()->GetComponent<eng::Image>();
    if (m_Image) m_Image->SetRaycastTarget(false);
    UpdateSize();
    ApplyPicture();
}

void Brick::RefreshNumber(int number) {
    m_Number = number;
    UpdateSize();
    ApplyPicture();
}

void Brick::RefreshNumber() {
    const int before = m_Count;
    m_Number = MergeRules::AppliedNumber(m_Number, m_Count);
    UpdateSize();
    ApplyPicture();
    // A refresh with weight 0 is no merge and is not counted; neither is a result above the
    // highest regular number.
    if (before != 0 && m_Number <= GameConstant::BrickMaxValue)
        if (GamePlayManager::HasInstance()) GamePlayManager::Instance()->AddBrickNumDic(m_Number);
    m_Count = 0;
}

void Brick::UpdateSize() {
    node()->SetSize(kPictureSize);
}

void Brick::ApplyPicture() {
    if (!m_Image) return;
    ConfigeManager* config = ConfigeManager::Instance();
    const ConfigeManager::LookupMark mark = config->Mark();
    // The same number, the same answers, and the image still shows what was set (the very
    // picture: it is alive, so its address is its own): the lookup would set it again.
    const eng::Sprite* shown = m_Image->sprite().get();
    if (m_PictureMark == mark && m_PictureNumber == m_Number && shown == m_PictureSet &&
        (shown == nullptr || !m_PictureAlive.expired()))
        return;
    char name[16];
    PictureName(m_Number, name);
    // A missing picture leaves the brick without one; the skin lookup logs nothing itself.
    eng::SpritePtr sp = config->GetSpriteByName(name);
    m_PictureNumber = m_Number;
    m_PictureMark = mark;
    // Address and weak reference are taken before the move below empties sp. A missing picture is
    // remembered as null, so that lookup is not repeated either.
    m_PictureSet = sp.get();
    m_PictureAlive = sp;
    m_Image->SetSprite(std::move(sp));
}

void Brick::MoveDir(eng::Vec3 direction, float time, bool destory) {
    m_Tween = true;
    // The target is counted from where the node stands now, not from its slot, and m_Array and
    // m_Index stay as they are.
    const eng::Vec3 to = node()->localPosition() + direction * GameConstant::BrickSize;
    eng::Current().tweens().MoveLocal(node(), to, time).OnComplete([this, destory] {
        // Set on arrival, so the brick is not flagged for removal while it still moves.
        m_Tween = false;
        m_Destory = destory;
    });
}

void Brick::MoveTarget() {
    // Heads for the slot in m_Array and m_Index, so the caller updates those first.
    m_Tween = true;
    eng::Current()
        .tweens()
        .MoveLocal(node(), GamePlayManager::GetBrickMapPos(m_Array, m_Index), m_Time)
        .OnComplete([this] { m_Tween = false; });
}

void Brick::ShowCombine() {
    m_Tween = true;
    eng::Current().tweens().Scale(node(), 1.5f, m_Time).OnComplete([this] {
        node()->SetLocalScale(1.0f);
        m_Tween = false;
    });
}

void Brick::MoveToCombine(int dir) {
    eng::Vec3 d;
    switch (dir) {
        case 1:
            d = {-1, 0, 0};
            break;
        case 2:
            d = {1, 0, 0};
            break;
        case 3:
            d = {0, 1, 0};
            break;  // towards index - 1
        case 4:
            d = {0, -1, 0};
            break;
        default:
            // Returns before m_Tween is raised, so nothing waits for a move that never starts.
            return;
    }
    MoveDir(d, m_Time, true);
}

void Brick::MoveToDeep(float delay) {
    m_Tween = true;
    // The index changes at once, before the delay: a brick at index 2 heads for the position of
    // index 9. m_Tween also stays up through the delay.
    m_Index += 7;
    eng::Current()
        .tweens()
        .MoveLocal(node(), GamePlayManager::GetBrickMapPos(m_Array, m_Index), 0.5f)
        .SetDelay(delay)
        .OnComplete([this] {
            m_Tween = false;
            node()->Destroy();
        });
}
