#pragma once
// IColorTarget: anything whose colour tweens and animation clips may drive (a sprite or mesh
// renderer, an interface image, one colour property of a material). Renderers implement it;
// clips find it with GetComponent<IColorTarget>() on the animated object.

#include "engine/core/math.hpp"

namespace eng {

class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace eng
