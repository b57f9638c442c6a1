#pragma once
// The localized picture of a sprite in the scene rather than of an interface image. The
// engine draws both with one picture widget, so it behaves as LocalizationImage; layouts
// name it "LocalizationSpriteRenderer" where the picture belongs to the world (the board).
#include "localization/LocalizationImage.h"

class LocalizationSpriteRenderer : public LocalizationImage {};
