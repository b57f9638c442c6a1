#pragma once
// The next-brick display below the board: the number that the next shot fires and the
// column it stands under while the player aims.
#include "engine/Component.h"

namespace eng {
class Image;
}

class Next : public eng::Component {
public:
    static constexpr float kY = -470;

    // Creation: the display rests at (0, -470) and its picture ignores the pointer.
    void Awake() override;

    void Init(int index, int value);
    // The picture again, after a skin change.
    void NextRefresh();

    int Index() const { return m_Index; }
    int Value() const { return m_Value; }

    int m_Index = 2;
    int m_Value = 0;
    eng::Image* m_Image = nullptr;

private:
    bool m_Pictured = false;  // the picture shows m_Value already
};
