#pragma once
// A UTF-8 text drawn inside its node's rectangle.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

class Text : public CloneableComponent<Text> {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string t);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s);
    Color color() const { return color_; }
    void SetColor(Color c);
    void SetAlpha(float a) { SetColor({color_.r, color_.g, color_.b, a}); }
    TextAlign align() const { return align_; }
    void SetAlign(TextAlign a);
    // Extra horizontal space between characters, in design pixels.
    float letterSpacing() const { return spacing_; }
    void SetLetterSpacing(float s);
    bool bold() const { return bold_; }
    void SetBold(bool b);
    bool raycastTarget() const { return raycast_; }
    void SetRaycastTarget(bool on) { raycast_ = on; }
    bool TakesPointer() const override { return raycast_; }
    Drawn drawn() const override { return Drawn::Text; }

    // Number of characters (UTF-8 code points) in the text.
    size_t CharacterCount() const;

private:
    std::string text_;
    int fontSize_ = 32;
    Color color_{0, 0, 0, 1};
    TextAlign align_ = TextAlign::Center;
    float spacing_ = 0;
    bool bold_ = false;
    bool raycast_ = false;
};

}  // namespace eng
