#pragma once
// MeshRenderer: draws the mesh of the MeshFilter on its object, through the whole 3D pose,
// coloured by the vertex colours and its material: Unlit and Additive map "MainTex" by the
// mesh's UVs; Layered adds its mask over the mesh's bounds; Ring and Background fill the mesh's
// bounds. A mesh that breaks its own rules (an index past the vertices) draws nothing and is
// reported once.

#include "engine/render/renderer.hpp"

namespace eng {

class MeshRenderer final : public Renderer {
public:
    void Draw(DrawBuilder& out) const override;

private:
    mutable bool reportedInvalid_ = false;
};

}  // namespace eng
