/*
 * Passes the spacing to the text on the same node; when disabled or without a text, it does
 * nothing.
 */
#include "fx/TextSpacing.h"

#include "engine/Node.h"
#include "engine/Text.h"

void TextSpacing::Start() {
    Apply();
}

void TextSpacing::Apply() {
    if (!enabled()) return;
    if (auto* text = node()->GetComponent<eng::Text>()) text->SetLetterSpacing(_textSpacing);
}
