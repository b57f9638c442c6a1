#pragma once
// Gives every picture under its node (hidden ones included) the picture of the same name in
// another skin, straight from the resources.
#include "engine/Component.h"
#include "save/SkinType.h"

class Reskin : public eng::Component {
public:
    // For each image with a picture: "UI/<skinType>/<name>", else the base skin's picture of
    // that name; an image whose picture is found in neither keeps the one it has.
    void onReskin();

    SkinType skinType = SkinType::DAY;
};
