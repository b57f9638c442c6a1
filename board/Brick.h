#pragma once
// One numbered brick on the board: a scene object made from the brick template, with its
// slot, its number and the moves and pulses it plays while merges resolve.
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "save/ConfigeManager.h"

namespace eng {
class Image;
class Sprite;
}  // namespace eng

class Brick : public eng::Component {
public:
    // Size of every brick picture (the slots stand 105 apart).
    static constexpr eng::Vec2 kPictureSize{101, 101};

    void Init(int array, int index, int number);
    void RefreshNumber(int number);
    // Applies the merge weight: the number grows by 2^m_Count and the weight returns to 0.
    void RefreshNumber();
    void UpdateSize();
    // Moves by direction * one slot in `time` seconds; `destory` flags the brick for the
    // next resolution pass once it arrives.
    void MoveDir(eng::Vec3 direction, float time, bool destory);
    void MoveTarget();
    void ShowCombine();
    // 1 left, 2 right, 3 up, 4 down; any other value does nothing.
    void MoveToCombine(int dir);
    void SetCount(int count) { m_Count = count; }
    // Leaves the board: sinks seven slots after `delay` seconds and destroys itself.
    void MoveToDeep(float delay);

    // Name of the picture for a number: its decimal text up to the highest regular number,
    // "-1" for the bonus marker and anything beyond.
    static void PictureName(int number, char (&out)[16]);

    int m_Array = 0;
    int m_Index = 0;
    int m_Number = 0;
    eng::Image* m_Image = nullptr;
    bool m_Tween = false;
    bool m_Destory = false;
    int m_Count = 0;
    float m_Time = 0.5f;

    // The picture of m_Number in the skin in use.
    void ApplyPicture();

private:
    // What the last ApplyPicture looked up and set: every resolution pass refreshes every
    // brick, most keep their number, and the lookup would give the picture they show.
    int m_PictureNumber = 0;
    std::optional<ConfigeManager::LookupMark> m_PictureMark;  // none before the first lookup
    const eng::Sprite* m_PictureSet = nullptr;
    std::weak_ptr<eng::Sprite> m_PictureAlive;
};
