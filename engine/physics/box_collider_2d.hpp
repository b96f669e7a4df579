#pragma once
// BoxCollider2D: a rectangle of Size() centred on the collider's offset, turned with the
// object.

#include "engine/physics/collider_2d.hpp"

namespace eng {

class BoxCollider2D final : public Collider2D {
public:
    BoxCollider2D() : Collider2D(Shape::Box) {}
    Vec2 Size() const { return size_; }
    /// In local units, scaled by the object's world scale. Negative or non-finite parts are
    /// refused with an error; a zero part leaves the collider without a shape.
    void SetSize(Vec2 size);
};

}  // namespace eng
