#pragma once
// RenderQueue: gives a mesh renderer's material its own render queue when first active (the
// draw-order key after the sorting layer and the order in it). The renderer gets a private copy
// of its material first, so renderers sharing that material keep their queue.

#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class RenderQueue final : public eng::Component {
public:
    eng::Ref<eng::MeshRenderer> meshRenderer;
    int renderQueue = eng::Material::kDefaultRenderQueue;

protected:
    void Start() override;
};

}  // namespace vindle
