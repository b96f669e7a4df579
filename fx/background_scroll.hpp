#pragma once
// BackgroundScroll: the endless background behind the stage. Two quads of height `size`, one
// above the other, share one material; after every frame's updates the one the camera has left
// jumps to the far side of the other, so the camera (the play camera rig's height) always lies
// between the two quads' centres, climbing or falling. A camera that jumps several heights is
// caught up by one quad move per frame.
//
// The material is a copy of the first quad's, made when the background is first active (or
// when a texture is set before that) and given to every quad, so one texture change shows on
// both.

#include <vector>

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class BackgroundScroll final : public Singleton<BackgroundScroll>, public IBackground {
public:
    /// The quads' renderers; the first one's material is the one copied.
    std::vector<eng::Ref<eng::MeshRenderer>> meshRenderer;
    /// The shared copy.
    eng::MaterialRef mat;
    /// The lower quad, then the upper one; they swap as they leap-frog.
    eng::Ref<eng::Transform> background_1;
    eng::Ref<eng::Transform> background_2;
    /// World height of one quad.
    float size = 30;

    /// "_BaseMap" of the shared material: both quads show it.
    void SetBackgroundTexture(eng::TextureRef texture) override;
    /// Shows or hides both quads.
    void SetBackgroundActive(bool isActive);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    /// The shared copy, made on first need.
    eng::Material* Material();
};

}  // namespace vindle
