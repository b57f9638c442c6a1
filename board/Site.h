#pragma once
// A cell marker of a position mission: the slot it marks.
#include "engine/Component.h"

class Site : public eng::Component {
public:
    int m_Array = 0;
    int m_Index = 0;
};
