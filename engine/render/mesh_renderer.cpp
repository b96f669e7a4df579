/*
 * Fetches the mesh from the MeshFilter on the same object at draw time, checks it and passes it to
 * the draw builder. The material's kind picks the path: Ring and Background hand only the mesh's
 * bounds to shared helpers and return, while the other kinds emit the vertices and triangles, with
 * Layered adding a mask afterwards.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/shape_shader.hpp"
#include "engine/scene/scene_object.hpp"

namespace eng {

void MeshRenderer::Draw(DrawBuilder& out) const {
    const MeshFilter* filter = GetSceneObject().GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    if (!mesh || mesh->triangles.empty())
        return;
    if (!mesh->IsValid()) {
        if (!reportedInvalid_)
            Log::Error(
                "MeshRenderer '{}': the mesh's triangles, colours or UVs do not match its "
                "{} vertices; not drawn",
                Name(), mesh->vertices.size());
        reportedInvalid_ = true;
        return;
    }
    // A mesh that becomes valid again re-arms the report, so a later break is logged once more.
    reportedInvalid_ = false;

    const LocalToView map = out.MappingFor(GetTransform());
    const Material& m = *SharedMaterial();
    detail::LocalRect bounds;
    mesh->Bounds(bounds.min, bounds.max);
    if (m.shader == ShaderKind::Ring) {
        detail::DrawRing(out, *this, map, bounds, Color::White());
        return;
    }
    if (m.shader == ShaderKind::Background) {
        detail::DrawBackground(out, *this, map, bounds, Color::White());
        return;
    }

    const Color tint = m.GetColor();
    out.Begin(KeyAt(map.origin.z), detail::BlendOf(m), m.MainTexture());
    const std::size_t n = mesh->vertices.size();
    // Mesh indices start at 0 but the builder's need not, so they are shifted by the index of the
    // first vertex added here. With base 40, mesh index 3 becomes 43, which relies on the vertices
    // going in consecutively.
    std::uint32_t base = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Color c = mesh->colors.empty() ? tint : mesh->colors[i] * tint;
        // Texture rows run down, mesh UVs up.
        const Vec2 uv = mesh->uv.empty() ? Vec2{} : Vec2{mesh->uv[i].x, 1 - mesh->uv[i].y};
        const Vec3 p = map.Apply(mesh->vertices[i]);
        const std::uint32_t v = out.Vertex(p.xy(), c, uv);
        if (i == 0)
            base = v;
    }
    for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3)
        out.Triangle(base + static_cast<std::uint32_t>(mesh->triangles[t]),
                     base + static_cast<std::uint32_t>(mesh->triangles[t + 1]),
                     base + static_cast<std::uint32_t>(mesh->triangles[t + 2]));
    out.End();

    if (m.shader == ShaderKind::Layered) {
        // The mask follows the bounds rectangle, not the mesh's own silhouette.
        std::vector<Vec2>& outline = out.Scratch();
        Sprite rectangle;  // the bounds' corners
        detail::ShapeOutline(rectangle, bounds, 0, outline);
        detail::DrawMask(out, *this, map, outline, bounds, Color::White());
    }
}

}  // namespace eng
