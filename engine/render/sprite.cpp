/*
 * Builds sprites of each kind and works out their size in local units. The factories start from a
 * default Sprite and set what their shape needs. Size returns shapeSize for vector shapes, while
 * texture sprites go through TextureRect first.
 */
#include "engine/render/sprite.hpp"

#include <algorithm>
#include <utility>

namespace eng {

Sprite Sprite::FromTexture(TextureRef texture, float pixelsPerUnit, Vec2 pivot) {
    Sprite s;
    s.texture = std::move(texture);
    s.pixelsPerUnit = pixelsPerUnit;
    s.pivot = pivot;
    return s;
}

Sprite Sprite::Circle(float diameter) {
    Sprite s;
    s.shape = SpriteShape::Circle;
    s.shapeSize = {diameter, diameter};
    return s;
}

Sprite Sprite::Ring(float diameter, float thickness) {
    // Circle supplies the square shapeSize; only the shape and thickness then differ.
    Sprite s = Circle(diameter);
    s.shape = SpriteShape::Ring;
    s.thickness = thickness;
    return s;
}

Sprite Sprite::RoundedRect(Vec2 size, float cornerRadius) {
    Sprite s;
    s.shape = SpriteShape::RoundedRect;
    s.shapeSize = size;
    s.cornerRadius = cornerRadius;
    return s;
}

Sprite Sprite::Polygon(int sides, float diameter) {
    Sprite s = Circle(diameter);
    s.shape = SpriteShape::Polygon;
    s.sides = sides;
    return s;
}

PixelRect Sprite::TextureRect() const {
    if (!texture)
        return {};
    if (rect.width <= 0 || rect.height <= 0)
        return {0, 0, texture->Width(), texture->Height()};
    // Clipped to the texture, so a stale rectangle cannot read outside it.
    PixelRect r;
    r.x = std::clamp(rect.x, 0, texture->Width());
    r.y = std::clamp(rect.y, 0, texture->Height());
    // The limit is what remains right of the clamped x: in a texture 100 wide, x 80 with width 50
    // gives 20, and x 120 gives width 0.
    r.width = std::clamp(rect.width, 0, texture->Width() - r.x);
    r.height = std::clamp(rect.height, 0, texture->Height() - r.y);
    return r;
}

Vec2 Sprite::Size() const {
    if (shape != SpriteShape::Texture)
        return shapeSize;
    const PixelRect r = TextureRect();
    // Zero, negative or NaN falls back to 100, which keeps the divisions below finite.
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return {static_cast<float>(r.width) / ppu, static_cast<float>(r.height) / ppu};
}

}  // namespace eng
