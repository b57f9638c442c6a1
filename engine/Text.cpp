/*
 * Setters store a value and raise the scene's change counter only when it differs, so repeating a
 * value causes no redraw.
 */
#include "engine/Text.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

namespace {

template <class T>
bool Change(T& field, const T& value, const Component& c) {
    if (field == value) return false;
    field = value;
    // A text not yet on a node has no scene to notify.
    if (c.node()) c.node()->scene()->MarkChanged();
    return true;
}

}  // namespace

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    if (node()) node()->scene()->MarkChanged();
}

void Text::SetFontSize(int s) {
    Change(fontSize_, s, *this);
}

void Text::SetColor(Color c) {
    Change(color_, c, *this);
}

void Text::SetAlign(TextAlign a) {
    Change(align_, a, *this);
}

void Text::SetLetterSpacing(float s) {
    Change(spacing_, s, *this);
}

void Text::SetBold(bool b) {
    Change(bold_, b, *this);
}

size_t Text::CharacterCount() const {
    // Every byte that is not a UTF-8 continuation byte starts a code point.
    size_t n = 0;
    // "é" is the bytes C3 A9; A9 starts with bits 10 and is skipped, so it counts once.
    for (unsigned char ch : text_)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace eng
