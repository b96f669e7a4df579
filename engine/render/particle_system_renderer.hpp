#pragma once
// ParticleSystemRenderer: draws the particles of the ParticleSystem on its object, each as
// `sprite` facing the camera with the particle's size as its height and the particle's colour
// times the material's "_Color". An Additive material makes them glow. All particles of a
// system share its place in the draw order (its object's depth).

#include "engine/render/renderer.hpp"
#include "engine/render/sprite.hpp"

namespace eng {

class ParticleSystemRenderer final : public Renderer {
public:
    Sprite sprite = Sprite::Circle(1);

    void Draw(DrawBuilder& out) const override;

private:
    mutable std::vector<Vec2> unitOutline_;
};

}  // namespace eng
