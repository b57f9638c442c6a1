#pragma once
// Spreads the letters of a text: every character after the first moves right by
// `_textSpacing` design pixels more than the one before it (the first stays; on a text of
// several lines the shift keeps growing from line to line, as the characters are counted
// through the whole text).
#include "engine/Component.h"

class TextSpacing : public eng::Component {
public:
    float _textSpacing = 1;

    void Start() override;
    // Gives the text on its node the spacing again (after the spacing changed).
    void Apply();
};
