#pragma once
// BackgroundCreator: a background tiled from one sprite, laid out once when first active. It
// makes n x m tiles under its object, centred on it and reaching at least a screen beyond the
// main camera's view on each side:
//
//   n = 2 floor(p (2o W / H) / tw) + 2 columns,  m = 2 floor(p 2o / th) + 2 rows
//
// with the camera's orthographic size o, the screen's W x H pixels, the sprite's pixels per unit
// p and its tw x th pixels. Tiles sit on the sorting layer "Background" and live as long as the
// creator.

#include <vector>

#include "engine/render/sprite.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle {

class BackgroundCreator final : public eng::Component {
public:
    /// More tiles than this is a sprite far too small for the view: refused, nothing made.
    static constexpr int kMaxTiles = 4096;

    eng::Sprite tile;
    /// The tiles made, row by row from the bottom.
    std::vector<eng::Ref<eng::SceneObject>> gos;

protected:
    void Start() override;
};

}  // namespace vindle
