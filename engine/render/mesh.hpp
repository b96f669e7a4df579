#pragma once
// Mesh: triangles built by hand (vertices, per-vertex colours and UVs), shared by the mesh
// filters that hold it and free to be rewritten every frame. MeshFilter holds the mesh a
// MeshRenderer on the same object draws; swapping the filter's mesh swaps the picture.
//
// UVs follow the usual convention: (0, 0) at the texture's bottom-left corner.

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Mesh;
using MeshRef = std::shared_ptr<Mesh>;

class Mesh {
public:
    std::vector<Vec3> vertices;
    /// One per vertex, or none (white).
    std::vector<Color> colors;
    /// One per vertex, or none (all 0).
    std::vector<Vec2> uv;
    /// Three vertex indices per triangle.
    std::vector<int> triangles;

    /// A width x height rectangle centred on the origin, UVs 0 to 1.
    static MeshRef Quad(float width = 1, float height = 1);

    void Clear();
    /// Whole triangles whose indices all name vertices, and colours and UVs that are absent or
    /// one per vertex.
    bool IsValid() const;
    /// Smallest local x/y rectangle holding every vertex (zero for an empty mesh).
    void Bounds(Vec2& min, Vec2& max) const;
};

class MeshFilter final : public Component {
public:
    MeshRef mesh;
};

}  // namespace eng
