/*
 * Checks who sees a change to a material: renderers that share it, or a single renderer holding a
 * private copy. Changes are made through shared handles or through a renderer's own accessor, a
 * frame is run, and the colours are read back from the vertices drawn. Further tests cover the
 * two-pass layered shader and the property store by itself, which needs no engine.
 */
#include "engine/render/material.hpp"

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.hpp"
#include "render_fixture.hpp"

using namespace eng;
using render_test::RenderFixture;

namespace {

class Materials : public RenderFixture {
protected:
    SpriteRenderer& Disc(const char* name, float x) {
        auto& r = Add<SpriteRenderer>(name, {x, 0, 0});
        r.sprite = Sprite::Circle(1);
        return r;
    }
    // Reads the last frame's list, so Frame() must run after a colour change for it to show here.
    // The first vertex stands for the whole disc.
    Color Drawn(const SpriteRenderer& r) { return Vertices(Only(r)).front().color; }
};

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

}  // namespace

TEST_F(Materials, ASharedMaterialChangesEveryUserAndAPrivateCopyOnlyItsOwner) {
    auto& a = Disc("a", -1);
    auto& b = Disc("b", 1);
    const MaterialRef hole = Material::Create(ShaderKind::Unlit, "Hole");
    a.SetSharedMaterial(hole);
    b.SetSharedMaterial(hole);

    hole->SetColor(kRed);
    Frame();
    EXPECT_EQ(Drawn(a), kRed);
    EXPECT_EQ(Drawn(b), kRed);

    // The first GetMaterial copies; later ones return that same copy.
    Material& own = a.GetMaterial();
    // The copy replaced the shared material in a's slot, so b and hole no longer follow what a
    // does.
    EXPECT_NE(a.SharedMaterial(), hole);
    EXPECT_EQ(&a.GetMaterial(), &own);
    EXPECT_EQ(own.name, "Hole");
    own.SetColor(kBlue);
    hole->SetColor(kGreen);
    Frame();
    EXPECT_EQ(Drawn(a), kBlue);
    EXPECT_EQ(Drawn(b), kGreen);
    EXPECT_EQ(hole->GetColor(), kGreen);

    // A copy handed to several renderers is shared again; GetMaterial copies it once more.
    const MaterialRef wipe = hole->Clone();
    // From here a no longer holds the copy that own refers to, so own is not used again.
    a.SetSharedMaterial(wipe);
    b.SetSharedMaterial(wipe);
    wipe->SetColor(kRed);
    Frame();
    EXPECT_EQ(Drawn(a), kRed);
    EXPECT_EQ(Drawn(b), kRed);
    // The material is held by a and wipe too, so b gets a new copy and wipe stays red.
    b.GetMaterial().SetColor(kBlue);
    EXPECT_EQ(wipe->GetColor(), kRed);
}

TEST_F(Materials, EachRendererStartsWithItsOwnMaterial) {
    auto& a = Disc("a", -1);
    auto& b = Disc("b", 1);
    EXPECT_TRUE(a.HasOwnMaterial());
    Material* before = a.SharedMaterial().get();
    a.GetMaterial().SetColor(kRed);
    EXPECT_EQ(a.SharedMaterial().get(), before);  // no needless copy
    Frame();
    EXPECT_EQ(Drawn(a), kRed);
    EXPECT_EQ(Drawn(b), Color::White());

    a.SetSharedMaterial(nullptr);  // back to a fresh default
    EXPECT_TRUE(a.HasOwnMaterial());
    EXPECT_EQ(a.SharedMaterial()->GetColor(), Color::White());
}

TEST_F(Materials, TheHoleBorderFollowsItsNamedColourProperty) {
    // A hole: the base disc, then a border band tinted by the scheme's border colour.
    const char* border = "Color_ab8a1543dc094d1dbbbb39cbb81d6752";
    const MaterialRef holes = Material::Create(ShaderKind::Layered, "Holes");
    // The border band finds its colour through this property id, so the later SetColor by the same
    // name reaches the band and not the base disc.
    holes->maskColorProperty = PropertyToId(border);
    holes->SetColor(Color::Black());
    auto& hole = Disc("hole", 0);
    hole.SetSharedMaterial(holes);
    // Circle(1) has radius 0.5; doubling it gives radius 1, so distances below read directly as
    // fractions of the radius.
    hole.GetTransform().SetLocalScale({2, 2, 1});

    holes->SetColor(border, kGreen);  // the colour scheme applies
    Frame();
    const auto commands = render.LastDrawList().CommandsOf(hole.Id());
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]->key.pass, 0);
    EXPECT_EQ(Vertices(*commands[0]).front().color, Color::Black());
    const auto rim = Vertices(*commands[1]);
    for (const DrawVertex& v : rim)
        EXPECT_EQ(v.color, kGreen);
    // Default rim: the outer fifth of the radius (1 at this scale).
    EXPECT_NEAR(render_test::MaxDistance(rim, {0, 0}), 1.0f, 1e-4f);
    // The band's inner edge is 1 - 0.2 = 0.8.
    EXPECT_NEAR(render_test::MinDistance(rim, {0, 0}), 0.8f, 1e-4f);

    // A width of half the radius moves the inner edge to 1 - 0.5 = 0.5. The commands are fetched
    // again because the frame rebuilt the list.
    holes->SetFloat(ShaderProperty::kMaskWidth, 0.5f);
    Frame();
    EXPECT_NEAR(
        render_test::MinDistance(Vertices(*render.LastDrawList().CommandsOf(hole.Id())[1]), {0, 0}),
        0.5f, 1e-4f);
}

TEST(MaterialProperties, UnsetPropertiesReadAsTheShaderDefaults) {
    Material m(ShaderKind::Ring);
    EXPECT_EQ(m.GetFloat(ShaderProperty::kRadius), 0.0f);
    EXPECT_EQ(m.GetColor(ShaderProperty::kBarMaxColor), Color::White());
    EXPECT_EQ(m.GetTexture(ShaderProperty::kBaseMap), nullptr);
    EXPECT_EQ(m.GetTextureScale(PropertyToId("_BaseMap")).x, 1.0f);
    // The reads above returned defaults without storing them.
    EXPECT_FALSE(m.HasProperty(ShaderProperty::kRadius));

    m.SetFloat(ShaderProperty::kRadius, 0.4f);
    m.SetFloat(PropertyToId("_Radius"), 0.3f);  // name and id reach the same property
    EXPECT_EQ(m.GetFloat("_Radius"), 0.3f);
    EXPECT_TRUE(m.HasProperty("_Radius"));
    EXPECT_EQ(PropertyName(PropertyToId("_Radius")), "_Radius");
    EXPECT_EQ(PropertyName(-5), "");

    // A clone is independent of its source.
    const MaterialRef copy = m.Clone();
    copy->SetFloat("_Radius", 0.9f);
    EXPECT_EQ(m.GetFloat("_Radius"), 0.3f);
    EXPECT_EQ(copy->shader, ShaderKind::Ring);
}
