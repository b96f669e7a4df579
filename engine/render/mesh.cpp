/*
 * Builds, checks and measures hand-made triangle meshes; the vectors are public and unchecked when
 * written, so IsValid has to pass before the indices are followed.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>

namespace eng {

MeshRef Mesh::Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    const float w = width * 0.5f, h = height * 0.5f;
    m->vertices = {{-w, -h, 0}, {w, -h, 0}, {-w, h, 0}, {w, h, 0}};
    m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Both triangles run clockwise with y up: bottom-left, top-right, bottom-right, then
    // top-right, bottom-left, top-left.
    m->triangles = {0, 3, 1, 3, 0, 2};
    return m;
}

void Mesh::Clear() {
    vertices.clear();
    colors.clear();
    uv.clear();
    triangles.clear();
}

bool Mesh::IsValid() const {
    if (triangles.size() % 3 != 0)
        return false;
    if (!colors.empty() && colors.size() != vertices.size())
        return false;
    if (!uv.empty() && uv.size() != vertices.size())
        return false;
    const int n = static_cast<int>(vertices.size());
    return std::all_of(triangles.begin(), triangles.end(), [n](int i) { return i >= 0 && i < n; });
}

void Mesh::Bounds(Vec2& min, Vec2& max) const {
    if (vertices.empty()) {
        min = max = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the rectangle when the
    // mesh lies away from it.
    min = max = vertices[0].xy();
    for (const Vec3& v : vertices) {
        min = {std::min(min.x, v.x), std::min(min.y, v.y)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y)};
    }
}

}  // namespace eng
