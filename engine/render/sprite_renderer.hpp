#pragma once
// SpriteRenderer: draws a Sprite (a texture rectangle or a built-in shape) on the object's plane,
// coloured by `color` and its material (see material.hpp for the kinds).
//
// The sprite sits on the object's position by its pivot. Simple mode shows it at its own size;
// Tiled and Sliced show it at `size`: a texture repeats (Tiled) or stretches with its border
// kept (Sliced), a shape is simply drawn at that size. Flips mirror it about the object's
// position. The whole 3D pose applies, so a spin about y shows as a squash.

#include "engine/anim/color_target.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite.hpp"

namespace eng {

class SpriteRenderer final : public Renderer, public IColorTarget {
public:
    Sprite sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    /// Local size in Sliced and Tiled mode.
    Vec2 size{1, 1};

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    void Draw(DrawBuilder& out) const override;
};

}  // namespace eng
