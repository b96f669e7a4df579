#pragma once
// Sprite: what a sprite renderer shows. Either a rectangle of a texture, placed by its pivot and
// sized by pixels per unit, or one of the built-in vector shapes (circle, ring, rounded
// rectangle, regular polygon), which need no art and stay sharp at any size.
//
// A sprite is a small value: copy it freely (the texture is shared).

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace eng {

enum class SpriteShape : std::uint8_t { Texture, Circle, Ring, RoundedRect, Polygon };
/// How a sprite renderer fits its sprite to its size (sprite_renderer.hpp).
enum class SpriteDrawMode : std::uint8_t { Simple, Sliced, Tiled };

/// A rectangle in texture pixels, x and y from the top-left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Border widths in texture pixels, kept whole when a sliced sprite is stretched.
struct SpriteBorder {
    int left = 0, bottom = 0, right = 0, top = 0;
};

struct Sprite {
    SpriteShape shape = SpriteShape::Texture;
    TextureRef texture;
    /// Part of the texture shown; the whole texture when its width or height is 0.
    PixelRect rect;
    float pixelsPerUnit = 100;
    /// The point of the sprite that sits on the object's position, as a fraction of its size.
    Vec2 pivot{0.5f, 0.5f};
    SpriteBorder border;

    /// Size of a shape in local units.
    Vec2 shapeSize{1, 1};
    /// Ring: width of the band as a fraction of the radius.
    float thickness = 0.2f;
    /// Rounded rectangle: corner radius in local units.
    float cornerRadius = 0.2f;
    /// Polygon: number of corners (3 or more).
    int sides = 6;

    static Sprite FromTexture(TextureRef texture, float pixelsPerUnit = 100,
                              Vec2 pivot = {0.5f, 0.5f});
    static Sprite Circle(float diameter = 1);
    static Sprite Ring(float diameter, float thickness);
    static Sprite RoundedRect(Vec2 size, float cornerRadius);
    static Sprite Polygon(int sides, float diameter);

    /// Nothing to draw: a texture sprite without a texture.
    bool IsEmpty() const { return shape == SpriteShape::Texture && !texture; }
    /// The shown rectangle, resolved against the texture (empty without one).
    PixelRect TextureRect() const;
    /// Size in local units: the rectangle over pixels per unit, or the shape's size.
    Vec2 Size() const;
};

}  // namespace eng
