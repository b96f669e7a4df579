/*
 * Sets up the scene that render tests share and gives them helpers to read back what was drawn. A
 * test adds renderers, calls Frame() to advance the engine, and then picks commands and vertices
 * out of the render system's last draw list. The helpers read that list without running a frame
 * themselves, so changes made after the last Frame() are not visible to them.
 */
#pragma once
// A running engine with a headless render system and a main camera at (0, 0, -15), size 5, on
// the virtual 1080 x 1920 screen: 192 screen pixels per world unit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace render_test {

class RenderFixture : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the engine and render system already
    // exist when the camera object is created.
    RenderFixture() {
        eng::Screen::ResetSize();
        eng::SortingLayers::ResetLayers();
        eng::SceneObject& o = eng::CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.GetTransform().SetPosition({0, 0, -15});
        camera = &o.AddComponent<eng::Camera>();
    }
    ~RenderFixture() override {
        eng::Screen::ResetSize();
        eng::SortingLayers::ResetLayers();
    }

    template <class R>
    R& Add(const std::string& name, eng::Vec3 position = {}) {
        eng::SceneObject& o = eng::CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o.AddComponent<R>();
    }

    const eng::DrawList& Frame() {
        engine.Frame(1.0f / 60.0f);
        return render.LastDrawList();
    }

    /// The single command drawn for `r` (fails the test otherwise).
    const eng::DrawCommand& Only(const eng::Component& r) {
        const auto commands = render.LastDrawList().CommandsOf(r.Id());
        // EXPECT is used because ASSERT returns without a value and cannot be used here. The
        // static empty command gives the caller a valid reference after a failure.
        EXPECT_EQ(commands.size(), 1u) << r.Name();
        static const eng::DrawCommand none{};
        return commands.empty() ? none : *commands.front();
    }

    /// Vertices of a command, each once, in the order first used.
    std::vector<eng::DrawVertex> Vertices(const eng::DrawCommand& c) const {
        const eng::DrawList& list = render.LastDrawList();
        std::vector<eng::DrawVertex> out;
        std::vector<std::uint32_t> seen;
        for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
            const std::uint32_t v = list.indices[i];
            // Compares indices, not contents: a vertex shared by two triangles is returned once,
            // but two equal vertices at different indices both stay.
            if (std::find(seen.begin(), seen.end(), v) != seen.end())
                continue;
            seen.push_back(v);
            out.push_back(list.vertices[v]);
        }
        return out;
    }

    eng::Engine engine;
    // Initialised from engine, so it must be declared after it.
    eng::RenderSystem& render = engine.AddSystem<eng::RenderSystem>();
    eng::Camera* camera = nullptr;
};

/// Whether a point (camera space) lies inside one of the command's triangles.
inline bool Covers(const eng::DrawList& list, const eng::DrawCommand& c, eng::Vec2 p) {
    // Twice the signed area of a, b, q; the sign tells which side of the edge a-b the point is on.
    auto cross = [](eng::Vec2 a, eng::Vec2 b, eng::Vec2 q) {
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    for (std::uint32_t i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
        const eng::Vec2 a = list.vertices[list.indices[i]].position;
        const eng::Vec2 b = list.vertices[list.indices[i + 1]].position;
        const eng::Vec2 d = list.vertices[list.indices[i + 2]].position;
        const float u = cross(a, b, p), v = cross(b, d, p), w = cross(d, a, p);
        // Accepts either winding, and points on an edge count as inside. For (0, 0), (2, 0), (0,
        // 2) and the point (0.5, 0.5) the values are 1, 2 and 1, so it is covered.
        if ((u >= 0 && v >= 0 && w >= 0) || (u <= 0 && v <= 0 && w <= 0))
            return true;
    }
    return false;
}

inline float MinDistance(const std::vector<eng::DrawVertex>& vs, eng::Vec2 centre) {
    // Stays infinite for an empty list. Only vertices are measured, so an edge passing nearer the
    // centre does not count.
    float d = INFINITY;
    for (const auto& v : vs)
        d = std::min(d, eng::Distance(v.position, centre));
    return d;
}

inline float MaxDistance(const std::vector<eng::DrawVertex>& vs, eng::Vec2 centre) {
    float d = 0;
    for (const auto& v : vs)
        d = std::max(d, eng::Distance(v.position, centre));
    return d;
}

}  // namespace render_test
