#pragma once
// CircleCollider2D: a circle of Radius() around the collider's offset.

#include "engine/physics/collider_2d.hpp"

namespace eng {

class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D() : Collider2D(Shape::Circle) {}
    float Radius() const { return radius_; }
    /// In local units, scaled by the larger of the object's x and y world scale. A negative or
    /// non-finite radius is refused with an error; 0 leaves the collider without a shape.
    void SetRadius(float radius);
};

}  // namespace eng
