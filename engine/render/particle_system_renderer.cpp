/*
 * Draws a whole particle system between one Begin and End, repeating a single unit-height sprite
 * shape. Draw builds the rectangle, outline and UVs once, then gives each particle with a positive
 * size its own mapping, which moves and scales that shape in view space.
 */
#include "engine/render/particle_system_renderer.hpp"

#include <algorithm>

#include "engine/particles/particle_system.hpp"
#include "engine/render/shape_shader.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

void ParticleSystemRenderer::Draw(DrawBuilder& out) const {
    const ParticleSystem* system = GetSceneObject().GetComponent<ParticleSystem>();
    if (!system || system->ParticleCount() == 0 || sprite.IsEmpty())
        return;
    const Material& m = *SharedMaterial();
    const Color tint = m.GetColor();

    // One sprite of height 1 around its pivot, placed and scaled per particle.
    const Vec2 size = sprite.Size();
    // A sprite twice as wide as high with its pivot at (0.5, 0.5) gives aspect 2 and a rectangle
    // from (-1, -0.5) to (1, 0.5).
    const float aspect = size.y > 0 ? size.x / size.y : 1.0f;
    detail::LocalRect unit;
    unit.min = {-sprite.pivot.x * aspect, -sprite.pivot.y};
    unit.max = unit.min + Vec2{aspect, 1};
    float largest = 0;
    for (const ParticleSystem::Particle& p : system->Particles())
        largest = std::max(largest, p.size);
    // One outline serves all the particles, so its size in pixels is taken from the largest.
    detail::ShapeOutline(sprite, unit, largest * out.PixelsPerUnit(), unitOutline_);
    Vec2 uv0, uv1;
    detail::SpriteUv(sprite, uv0, uv1);
    const bool textured = sprite.shape == SpriteShape::Texture;

    const float depth = out.View().PointToView(GetTransform().Position()).z;
    out.Begin(KeyAt(depth), detail::BlendOf(m), textured ? sprite.texture : m.MainTexture());
    for (const ParticleSystem::Particle& p : system->Particles()) {
        // Written this way round, the test also skips a NaN size.
        if (!(p.size > 0))
            continue;
        LocalToView map;
        map.origin = out.View().PointToView(p.position);
        // Axes fixed along view x and y keep the sprite facing the camera.
        map.ax = {p.size, 0, 0};
        map.ay = {0, p.size, 0};
        const Color c = p.color * tint;
        if (textured)
            detail::AppendQuad(out, map, unit, c, uv0, uv1);
        else if (sprite.shape == SpriteShape::Ring)
            detail::AppendBand(out, map, unitOutline_, unit.Center(), 1 - Clamp01(sprite.thickness),
                               c, {unit});
        else
            detail::AppendFan(out, map, unitOutline_, unit.Center(), c, {unit});
    }
    out.End();
}

}  // namespace eng
