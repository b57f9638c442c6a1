#pragma once
// The rating prompt: one to five stars, or later. Four or five stars lead to the store page.
#include <vector>

#include "engine/Resources.h"
#include "screens/GameShow.h"

namespace eng {
class Image;
}

class GradePanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void Init() override;
    void ChooseStar(int count);
    void GradeLater();

    int m_StarCount = 5;
    std::vector<eng::Image*> m_Stars;
    eng::SpritePtr m_Enable;
    eng::SpritePtr m_Disable;

private:
    eng::Image* m_Lit = nullptr;
    eng::Image* m_Unlit = nullptr;
};
