/*
 * Checks the draw commands made for lines, meshes, particles and text. Each test adds one renderer
 * to the headless engine, runs a frame, and inspects the vertices, indices or text runs recorded
 * under that renderer's id. Several then change the source data and run another frame, since the
 * output has to follow the current state. Bad input is expected to log and draw nothing or leave
 * the state as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "render_fixture.hpp"

using namespace eng;
using render_test::RenderFixture;

namespace {

using Renderers = RenderFixture;

const Color kRed{1, 0, 0, 1};
const Color kClearBlue{0, 0, 1, 0};

void ExpectColorNear(Color a, Color b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-4f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-4f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-4f) << what;
    EXPECT_NEAR(a.a, b.a, 1e-4f) << what;
}

}  // namespace

TEST_F(Renderers, ALineChangesWidthAndColourAlongItsLength) {
    auto& band = Add<LineRenderer>("band");
    band.SetPositionCount(3);
    band.SetPosition(0, {0, 0, 0});
    band.SetPosition(1, {3, 0, 0});
    band.SetPosition(2, {4, 0, 0});
    band.SetWidth(0.2f, 0.6f);
    // The end colour differs in alpha as well as hue, so a line that blended colour but not alpha
    // would fail.
    band.SetColors(kRed, kClearBlue);
    Frame();
    const DrawList& list = render.LastDrawList();
    const DrawCommand& c = Only(band);
    ASSERT_EQ(c.indexCount, 12u);  // two quads
    // Vertex pairs straddle each point; t = 0, 0.75, 1 along the length.
    const float t[3] = {0, 0.75f, 1};
    for (int i = 0; i < 3; ++i) {
        // Takes the first index as the start of the strip's vertices, with two per point: the
        // upper one, then the lower.
        const DrawVertex& top = list.vertices[list.indices[c.firstIndex] + 2 * i];
        const DrawVertex& bottom = list.vertices[list.indices[c.firstIndex] + 2 * i + 1];
        // The segments are 3 and 1 long, so the middle point is at t = 3 / 4. Its width is 0.2 +
        // 0.4 * 0.75 = 0.5, and its colour has red 0.25, blue 0.75 and alpha 0.25.
        EXPECT_NEAR(top.position.y - bottom.position.y, 0.2f + 0.4f * t[i], 1e-5f) << i;
        ExpectColorNear(top.color, {1 - t[i], 0, t[i], 1 - t[i]}, "colour along");
        EXPECT_NEAR(top.uv.x, t[i], 1e-5f);
    }

    // A hairpin turn is cut back rather than drawn as a spike.
    band.SetPosition(2, {0, 0.01f, 0});
    Frame();
    for (const auto& v : Vertices(Only(band)))
        EXPECT_LT(std::fabs(v.position.y), 2.0f);

    // Fewer than two distinct points: nothing.
    band.positions = {{1, 1, 0}, {1, 1, 0}};
    Frame();
    EXPECT_TRUE(render.LastDrawList().CommandsOf(band.Id()).empty());

    LogCapture log;
    // Index 5 is past the two points and -1 is no count; each call logs one line and the count
    // stays 2.
    band.SetPosition(5, {});
    band.SetPositionCount(-1);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(band.PositionCount(), 2);
}

TEST_F(Renderers, AHandBuiltMeshDrawsItsColoursAndUvs) {
    auto& r = Add<MeshRenderer>("shadow", {1, 0, 0});
    auto& filter = r.GetSceneObject().AddComponent<MeshFilter>();
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    mesh->colors = {kRed, kRed, {1, 1, 1, 0.5f}};
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}};
    mesh->triangles = {0, 1, 2};
    filter.mesh = mesh;
    // Vertex and material colours multiply, so the third vertex ends with alpha 0.5 * 0.5 = 0.25.
    r.GetMaterial().SetColor({1, 1, 1, 0.5f});
    Frame();
    // Vertices come back in order of first use, and the triangle is 0, 1, 2, so vs[i] matches mesh
    // vertex i.
    auto vs = Vertices(Only(r));
    ASSERT_EQ(vs.size(), 3u);
    // Local x 2 plus the object's x 1.
    EXPECT_NEAR(vs[1].position.x, 3.0f, 1e-5f);
    ExpectColorNear(vs[0].color, {1, 0, 0, 0.5f}, "vertex colour x material");
    ExpectColorNear(vs[2].color, {1, 1, 1, 0.25f}, "vertex colour x material");
    EXPECT_NEAR(vs[0].uv.y, 1.0f, 1e-6f);  // mesh v up, texture rows down
    EXPECT_NEAR(vs[2].uv.y, 0.0f, 1e-6f);

    // Rewritten in place the next frame (a shadow following its caster).
    mesh->vertices[1].x = 4;
    Frame();
    EXPECT_NEAR(Vertices(Only(r))[1].position.x, 5.0f, 1e-5f);

    // A mesh that names a missing vertex draws nothing and is reported once, not every frame.
    LogCapture log;
    mesh->triangles = {0, 1, 7};
    Frame();
    Frame();
    EXPECT_TRUE(render.LastDrawList().CommandsOf(r.Id()).empty());
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "not drawn"), 1);

    // Swapping the filter's mesh swaps the picture.
    filter.mesh = Mesh::Quad(2, 2);
    Frame();
    EXPECT_EQ(Only(r).indexCount, 6u);
}

TEST_F(Renderers, ParticlesDrawWhereTheSystemPutThem) {
    auto& system = Add<ParticleSystem>("sparks", {0, 3, -6});
    // With autoplay off, particles come from Emit alone, which is why the first frame must be
    // empty.
    system.main.playOnAwake = false;
    // Without speed the particles stay at the emitter, so their positions can be checked exactly.
    system.main.startSpeed = MinMaxFloat::Constant(0);
    system.main.startSize = MinMaxFloat::Constant(0.5f);
    system.main.startColor = {1, 0.5f, 0, 1};
    auto& r = system.GetSceneObject().AddComponent<ParticleSystemRenderer>();
    r.GetMaterial().shader = ShaderKind::Additive;
    Frame();
    EXPECT_TRUE(render.LastDrawList().CommandsOf(r.Id()).empty());

    system.Emit(5);
    Frame();
    const DrawCommand& c = Only(r);
    EXPECT_EQ(c.blend, BlendMode::Additive);
    EXPECT_EQ(c.indexCount % 5, 0u);  // five particles, drawn alike
    EXPECT_TRUE(render_test::Covers(render.LastDrawList(), c, {0, 3}));
    // Depth is the distance along z from the camera: -6 - (-15) = 9.
    EXPECT_NEAR(c.key.depth, 9.0f, 1e-4f);
    for (const auto& v : Vertices(c)) {
        // A start size of 0.5 is a diameter, so no vertex lies farther than 0.25 from the centre.
        EXPECT_LE(Distance(v.position, {0, 3}), 0.25f + 1e-4f);
        EXPECT_EQ(v.color, (Color{1, 0.5f, 0, 1}));
    }
}

TEST_F(Renderers, TextKeepsItsSizeRunsForTheBackend) {
    auto& t = Add<TextRenderer>("multiplier", {0, -2, 0});
    t.text = "<size=0.5>x</size>1.5";
    t.fontSize = 0.8f;
    t.color = kRed;
    t.alignment = TextAlignment::Left;
    t.GetTransform().SetLocalScale({2, 2, 1});
    const DrawList& list = Frame();
    const DrawCommand& c = Only(t);
    // The command holds an index into the list's texts. It is checked before the cast, which would
    // turn a negative value into a huge index.
    ASSERT_GE(c.text, 0);
    const TextDraw& text = list.texts[static_cast<std::size_t>(c.text)];
    const auto runs = list.RunsOf(text);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(list.RunText(runs[0]), "x");
    EXPECT_EQ(runs[0].size, 0.5f);
    EXPECT_EQ(list.RunText(runs[1]), "1.5");
    EXPECT_EQ(runs[1].size, 0.8f);
    EXPECT_EQ(text.color, kRed);
    EXPECT_EQ(text.alignment, TextAlignment::Left);
    EXPECT_NEAR(text.origin.y, -2.0f, 1e-5f);
    // The object's scale of 2 arrives in the axis, while the run sizes above stay unscaled.
    EXPECT_NEAR(text.axisX.x, 2.0f, 1e-5f);

    // A player's name shows its brackets as typed.
    t.richText = false;
    t.text = "<size=9>Ann";
    const DrawList& plain = Frame();
    const auto one = plain.RunsOf(plain.texts[static_cast<std::size_t>(Only(t).text)]);
    // With rich text off the tag is not parsed, so one run carries the whole string.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(plain.RunText(one[0]), "<size=9>Ann");
}
