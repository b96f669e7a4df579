/*
 * Checks the backgrounds behind the play field: the two scrolling quads, the tiled fill and the
 * parallax layer. A test places the camera, runs a frame and reads where the component put its
 * objects; the flow tests instead drive a level, a menu change or the results screen and read the
 * scroller's texture and visibility. Two pieces of state run through the scroller tests:
 * background_1 and background_2, which name the lower and upper quad, and mat, the material copy
 * both quads share. A camera move takes effect in the next frame, while showing or hiding works at
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/templates.hpp"
#include "fx/background_creator.hpp"
#include "fx/background_scroll.hpp"
#include "fx/effect_templates.hpp"
#include "fx/parallax_effect.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "progression/level_complete.hpp"
#include "tests/fx/effects_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace vindle::test {
namespace {

using eng::ShaderProperty::kBaseMap;

// Makes an opaque white picture with four bytes to a pixel, so 4 x 4 takes 64 bytes. Tests tell
// pictures apart by reference or name, not by content.
eng::TextureRef Picture(std::string name, int width = 4, int height = 4) {
    return eng::Texture::FromPixels(
        std::move(name), width, height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 255));
}

class BackgroundTest : public EffectsTest {
protected:
    /// Two bare quads of height `size` at 0 and `size`, as an author would lay them out.
    BackgroundScroll& Background(float size) {
        eng::SceneObject& root = Object("BackgroundScroll");
        auto& scroll = root.AddComponent<BackgroundScroll>();
        scroll.size = size;
        auto material = eng::Material::Create(eng::ShaderKind::Background, "Authored");
        for (int i = 0; i < 2; ++i) {
            eng::SceneObject& quad =
                Object("Background " + std::to_string(i + 1), &root.GetTransform());
            quad.GetTransform().SetPosition({0, size * static_cast<float>(i), 0});
            quad.AddComponent<eng::MeshFilter>().mesh = eng::Mesh::Quad(10, size);
            auto& renderer = quad.AddComponent<eng::MeshRenderer>();
            renderer.SetSharedMaterial(material);
            scroll.meshRenderer.emplace_back(&renderer);
            (i == 0 ? scroll.background_1 : scroll.background_2) = &quad.GetTransform();
        }
        return scroll;
    }

    // Lower and Upper read the references, not fixed quads. When the lower quad moves above the
    // other one, background_1 must come to name the quad left below, or these would report the
    // pair upside down.
    static float Lower(const BackgroundScroll& s) { return s.background_1->Position().y; }
    static float Upper(const BackgroundScroll& s) { return s.background_2->Position().y; }
};

// --- leap-frogging ------------------------------------------------------------------------------

TEST_F(BackgroundTest, TheQuadsLeapFrogOneMovePerFrameUntilTheCameraIsBetweenThem) {
    CameraController& camera = PlayCamera();
    BackgroundScroll& scroll = Background(10);
    struct Step {
        float camera;
        float lower, upper;  // after the frame
    };
    // The quads rest while lower <= camera < upper. From 0 and 10, a camera at 45 sends the quad
    // that is lowest to 20, then 30, 40 and 50, one move a frame, and the pair stops at 40 and 50.
    // A camera at -25 ends at -30 and -20 the same way.
    const Step steps[] = {
        {5, 0, 10},
        {10, 10, 20},    // reaching the upper centre moves the lower one above it
        {9.99f, 0, 10},  // and just below it brings it back
        // A jump of several heights up is caught up one quad a frame.
        {45, 10, 20},
        {45, 20, 30},
        {45, 30, 40},
        {45, 40, 50},
        {45, 40, 50},
        // And down.
        {-25, 30, 40},
        {-25, 20, 30},
        {-25, 10, 20},
        {-25, 0, 10},
        {-25, -10, 0},
        {-25, -20, -10},
        {-25, -30, -20},
        {-25, -30, -20},
    };
    int frame = 0;
    for (const Step& s : steps) {
        ++frame;
        MoveCamera(camera, s.camera);
        Frames();
        EXPECT_FLOAT_EQ(Lower(scroll), s.lower) << "frame " << frame << ", camera " << s.camera;
        EXPECT_FLOAT_EQ(Upper(scroll), s.upper) << "frame " << frame << ", camera " << s.camera;
    }
    // The moves put the quads on the stage's axis.
    EXPECT_EQ(scroll.background_1->Position(), (eng::Vec3{0, -30, 0}));
}

TEST_F(BackgroundTest, LeapFroggingAllocatesNothing) {
    CameraController& camera = PlayCamera();
    BackgroundScroll& scroll = Background(10);
    // These frames get the first-frame work, such as the material copy, done before counting
    // starts.
    Frames(3);
    AllocationCounter counter;
    // A quad moves every frame: up, then down, then nothing.
    for (int i = 1; i <= 20; ++i) {
        MoveCamera(camera, 10.0f * static_cast<float>(i));
        Frames();
    }
    // Going down, the camera stops 0.5 below a quad's centre: at 189.5 the lower quad is at 200,
    // so the upper one drops from 210 to 190.
    for (int i = 19; i >= 0; --i) {
        MoveCamera(camera, 10.0f * static_cast<float>(i) - 0.5f);
        Frames();
    }
    // The last step left the camera at -0.5 with the quads at 0 and 10, so the first of these
    // frames makes one more move, to -10 and 0, and the other nine make none.
    Frames(10);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_FLOAT_EQ(Lower(scroll), -10);
}

// --- texture and visibility ---------------------------------------------------------------------

TEST_F(BackgroundTest, ATextureSetOnceShowsOnBothQuadsThroughOneCopyOfTheMaterial) {
    PlayCamera();
    BackgroundScroll& scroll = Background(30);
    // Kept to show that the scroller paints a copy: the authored material must stay without a
    // texture, or other users of it would change too.
    const eng::MaterialRef authored = scroll.meshRenderer[0]->SharedMaterial();
    // Set before the background's first frame: the copy is made for it, not lost.
    const eng::TextureRef night = Picture("night");
    scroll.SetBackgroundTexture(night);
    Frames();
    ASSERT_NE(scroll.mat, nullptr);
    EXPECT_NE(scroll.mat, authored);
    EXPECT_EQ(authored->GetTexture(kBaseMap), nullptr);

    const eng::TextureRef day = Picture("day");
    // The second picture goes into the copy made for the first, so both quads change with one
    // write and are still drawn with the same material.
    scroll.SetBackgroundTexture(day);
    const eng::DrawList& list = Draw();
    for (const eng::Ref<eng::MeshRenderer>& quad : scroll.meshRenderer) {
        EXPECT_EQ(quad->SharedMaterial(), scroll.mat);
        const auto commands = list.CommandsOf(quad->Id());
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0]->texture, day);
    }
}

TEST_F(BackgroundTest, SetBackgroundActiveShowsAndHidesBothQuads) {
    BackgroundScroll& scroll = Background(30);
    for (bool active : {false, true, false}) {
        scroll.SetBackgroundActive(active);
        EXPECT_EQ(scroll.background_1->GetSceneObject().ActiveSelf(), active);
        EXPECT_EQ(scroll.background_2->GetSceneObject().ActiveSelf(), active);
        EXPECT_TRUE(scroll.GetSceneObject().ActiveSelf()) << "the scroller itself stays";
    }
}

// --- the authored background --------------------------------------------------------------------

TEST_F(BackgroundTest, TheAuthoredBackgroundCoversThePlayViewBehindEverythingWithoutSeams) {
    CameraController& camera = PlayCamera();
    eng::SceneObject& levelObject = Object("LevelManager");
    auto& levels = levelObject.AddComponent<LevelManager>();
    ColourScheme first;
    first.background = Picture("scheme 0");
    levels.levelColourSchemes = {first, ColourScheme{}};
    BackgroundScroll& scroll = EffectTemplates::CreateScrollingBackground(levels);
    eng::SceneObject& ball = Object("Ball");
    ball.AddComponent<eng::SpriteRenderer>().sprite = eng::Sprite::Circle(1);

    // cameraSize is half the view height. The tightest spot is at a quad's own centre, where the
    // free side of the pair reaches just size / 2 away, so size has to be at least the full view
    // height.
    const float viewHeight = 2 * camera.cameraSize;
    const float viewWidth = viewHeight * eng::Camera::Aspect();
    ASSERT_EQ(scroll.meshRenderer.size(), 2u);
    for (const eng::Ref<eng::MeshRenderer>& quad : scroll.meshRenderer) {
        eng::Vec2 min, max;
        quad->GetSceneObject().GetComponent<eng::MeshFilter>()->mesh->Bounds(min, max);
        EXPECT_GE(max.x - min.x, viewWidth);
        EXPECT_FLOAT_EQ(max.y - min.y, scroll.size);
        EXPECT_EQ(quad->SortingLayerName(), "Background");
    }
    // With the camera anywhere between the two centres, the quads cover the whole view height.
    EXPECT_GE(scroll.size, viewHeight);
    // The picture must repeat a whole number of times up a quad. At 2.5 repeats one quad would end
    // in the middle of the picture and the next begin at its bottom, which shows as a seam.
    const eng::Vec2 repeats = scroll.mat->GetTextureScale(eng::PropertyToId(kBaseMap));
    EXPECT_EQ(repeats.y, std::round(repeats.y)) << "a quad's top row meets the next one's bottom";
    EXPECT_EQ(scroll.mat->GetTexture(kBaseMap), first.background) << "the first scheme's";

    const eng::DrawList& list = Draw();
    const auto behind = list.CommandsOf(scroll.meshRenderer[0]->Id());
    const auto front = list.CommandsOf(ball.GetComponent<eng::SpriteRenderer>()->Id());
    ASSERT_FALSE(behind.empty());
    ASSERT_EQ(front.size(), 1u);
    EXPECT_LT(behind.back(), front[0]) << "the background is drawn first";
}

TEST_F(BackgroundTest, WithoutColourSchemesTheAuthoredPictureIsShown) {
    eng::SceneObject& levelObject = Object("LevelManager");
    auto& levels = levelObject.AddComponent<LevelManager>();
    BackgroundScroll& scroll = EffectTemplates::CreateScrollingBackground(levels);
    Frames();
    const eng::TextureRef shown = scroll.mat->GetTexture(kBaseMap);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Name(), eng::Templates::Data(EffectTemplates::kScrollingBackground)
                                 .at("Texture")
                                 .get<std::string>());
}

// --- who shows, hides and paints it -------------------------------------------------------------

class BackgroundFlowTest : public BackgroundTest {
protected:
    BackgroundFlowTest() {
        levels = &Object("LevelManager").AddComponent<LevelManager>();
        for (const char* name : {"scheme 0", "scheme 1"}) {
            ColourScheme scheme;
            scheme.background = Picture(name);
            scheme.holeColours = {eng::Color::White()};
            levels->levelColourSchemes.push_back(scheme);
        }
        PlayCamera();
        // The schemes have to be in the list by now, because the background takes the first one's
        // picture from the level manager when it is created.
        scroll = &EffectTemplates::CreateScrollingBackground(*levels);
        menus = &Object("MenuManager").AddComponent<MenuManager>();
        Frames();
    }

    eng::TextureRef Shown() const { return scroll->mat->GetTexture(kBaseMap); }
    bool Visible() const { return scroll->background_1->GetSceneObject().ActiveSelf(); }

    LevelManager* levels = nullptr;
    BackgroundScroll* scroll = nullptr;
    MenuManager* menus = nullptr;
};

TEST_F(BackgroundFlowTest, ALevelsColourSchemePaintsTheBackground) {
    // The endless run has no hooks here, so building it only applies the scheme.
    CoreGameController::SetGameMode(GameMode::Endless, false);
    // One scheme is left, so whichever the level picks, it is this one. Its picture is replaced
    // because the constructor already painted the old one, and the check would pass without a
    // repaint.
    levels->levelColourSchemes.resize(1);
    levels->levelColourSchemes[0].background = Picture("the level's");
    levels->GenerateCurrentLevel(0);
    EXPECT_EQ(Shown(), levels->levelColourSchemes[0].background);
}

TEST_F(BackgroundFlowTest, MenuChangesShowItAndHomeShowsTheFirstScheme) {
    struct Case {
        MenuState next;
        bool firstScheme;
    };
    const Case cases[] = {
        {MenuState::Home, true}, {MenuState::BallSelection, true}, {MenuState::Leaderboard, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.next));
        // Hidden and painted with the second scheme, so that showing it and going back to the
        // first scheme are both changes the transition has to make.
        scroll->SetBackgroundActive(false);
        const eng::TextureRef level = levels->levelColourSchemes[1].background;
        scroll->SetBackgroundTexture(level);
        menus->StartRoutine(menus->MenuStateTransition(c.next));
        // The loop needs inTransition to be set as soon as the routine starts. The limit of 300
        // frames turns a transition that does not end into a failed assertion instead of a hang.
        for (int i = 0; i < 300 && menus->inTransition; ++i)
            Frames();
        ASSERT_FALSE(menus->inTransition);
        EXPECT_TRUE(Visible());
        EXPECT_EQ(Shown(), c.firstScheme ? levels->levelColourSchemes[0].background : level);
    }
}

TEST_F(BackgroundFlowTest, TheResultsScreenHidesIt) {
    CoreGameController::SetGameMode(GameMode::Endless, false);
    auto& results = Object("LevelComplete").AddComponent<LevelComplete>();
    Frames();
    ASSERT_TRUE(Visible());
    results.OnLevelComplete();
    EXPECT_FALSE(Visible());
}

// --- the tiled background -----------------------------------------------------------------------

TEST_F(BackgroundTest, TheTiledBackgroundLaysOutEnoughTilesAroundTheView) {
    struct Case {
        const char* name;
        float orthographicSize;
        int screenWidth, screenHeight;
        int tileWidth, tileHeight;
        float pixelsPerUnit;
        int columns, rows;
    };
    // Each count is twice the sum of one and the whole tiles that fit in the view. In the first
    // case 5.625 holds 5 and 10 holds 10, giving 2 x 6 = 12 columns and 2 x 11 = 22 rows; a 10
    // unit tile fits 0 times and still gives 2 x 2 tiles.
    const Case cases[] = {
        // 5.625 x 10 units of view over 1 x 1 unit tiles.
        {"phone, square tile", 5, 1080, 1920, 100, 100, 100, 12, 22},
        // 2 x 0.5 unit tiles.
        {"phone, wide tile", 5, 1080, 1920, 200, 50, 100, 6, 42},
        // 27 x 27 units over 4 unit tiles.
        {"square screen, big tile", 13.5f, 1000, 1000, 256, 256, 64, 14, 14},
        // A tile larger than the view still gets a ring around it.
        {"huge tile", 1, 1080, 1920, 1000, 1000, 100, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Screen::SetSize(c.screenWidth, c.screenHeight);
        eng::SceneObject& view = Object("Camera");
        view.SetTag("MainCamera");
        view.AddComponent<eng::Camera>().SetOrthographicSize(c.orthographicSize);
        eng::SceneObject& root = Object("Tiles");
        // The root is off the origin, yet the expected positions carry no 3 or 4: the tiles are
        // laid out around the world origin, not around their parent.
        root.GetTransform().SetPosition({3, 4, 0});
        auto& creator = root.AddComponent<BackgroundCreator>();
        creator.tile =
            eng::Sprite::FromTexture(Picture("tile", c.tileWidth, c.tileHeight), c.pixelsPerUnit);
        Frames();

        ASSERT_EQ(creator.gos.size(), static_cast<std::size_t>(c.columns * c.rows));
        const float w = static_cast<float>(c.tileWidth) / c.pixelsPerUnit;
        const float h = static_cast<float>(c.tileHeight) / c.pixelsPerUnit;
        const eng::SceneObject& firstTile = *creator.gos.front();
        const eng::SceneObject& lastTile = *creator.gos.back();
        EXPECT_EQ(firstTile.GetTransform().Position(),
                  (eng::Vec3{-w * c.columns / 2.0f, -h * c.rows / 2.0f, 0}));
        EXPECT_EQ(lastTile.GetTransform().Position(),
                  (eng::Vec3{w * (c.columns - 1) - w * c.columns / 2.0f,
                             h * (c.rows - 1) - h * c.rows / 2.0f, 0}));
        EXPECT_EQ(&lastTile.GetTransform().Parent()->GetSceneObject(), &root);
        const auto* renderer = lastTile.GetComponent<eng::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->SortingLayerName(), "Background");
        EXPECT_EQ(renderer->sprite.texture, creator.tile.texture);

        // Both go before the next case, so that its creator finds one camera, with the size of its
        // own case.
        eng::Destroy(root);
        eng::Destroy(view);
        Frames();
    }
}

TEST_F(BackgroundTest, TheTiledBackgroundRefusesTilesItCannotLayOut) {
    struct Case {
        const char* name;
        eng::Sprite tile;
    };
    // Without pixels per unit a tile has no finite size. The 1 x 1 picture at 100 is 0.01 units
    // wide, and a view 27 units high would need about 5400 rows of it.
    const Case cases[] = {
        {"no picture", eng::Sprite{}},
        {"no pixels per unit", eng::Sprite::FromTexture(Picture("tile"), 0)},
        {"a pixel of a tile", eng::Sprite::FromTexture(Picture("dot", 1, 1), 100)},
    };
    eng::SceneObject& view = Object("Camera");
    view.AddComponent<eng::Camera>().SetOrthographicSize(13.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The creators of earlier cases stay in the scene, so exactly one more error also shows
        // that a refusal is logged once and not again in later frames.
        const int before = log.CountContaining(eng::LogLevel::Error, "BackgroundCreator");
        auto& creator = Object("Tiles").AddComponent<BackgroundCreator>();
        creator.tile = c.tile;
        Frames();
        EXPECT_TRUE(creator.gos.empty());
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "BackgroundCreator"), before + 1);
    }
}

// --- parallax -----------------------------------------------------------------------------------

TEST_F(BackgroundTest, AParallaxLayerFollowsPartOfTheCameraAndWrapsByItsHeight) {
    CameraController& camera = PlayCamera();
    eng::SceneObject& layer = Object("Layer");
    layer.GetTransform().SetPosition({2, 0, 5});
    layer.GetTransform().SetLocalScale({1, 10, 1});
    auto& parallax = layer.AddComponent<Gameplay::ParallaxEffect>();
    parallax.parallaxFactor = 0.5f;
    struct Step {
        float camera;
        float layerY;     // camera x 0.5 + startingY before the wrap
        float startingY;  // after it
    };
    // At 22 the camera's half is 11, above 0 + 10, so startingY becomes 10; the layer is placed
    // with the old value first, at 11, and the new one shows in the next frame, 12 + 10 = 22. At
    // -2 the half is -1, below 10 - 10, and startingY returns to 0.
    const Step steps[] = {
        {0, 0, 0},       {15, 7.5f, 0},  // half of 15 is still within one height
        {22, 11, 10},                    // 11 left the repeat: the reference moves up one
        {24, 22, 10},    {-2, 9, 0},     // and back down when the camera falls below it
        {-30, -15, -10},
    };
    for (const Step& s : steps) {
        MoveCamera(camera, s.camera);
        Frames();
        EXPECT_FLOAT_EQ(layer.GetTransform().Position().y, s.layerY) << "camera " << s.camera;
        EXPECT_FLOAT_EQ(parallax.startingY, s.startingY) << "camera " << s.camera;
    }
    EXPECT_EQ(parallax.height, 10);
    EXPECT_FLOAT_EQ(layer.GetTransform().Position().x, 2);
    EXPECT_FLOAT_EQ(layer.GetTransform().Position().z, 5);
}

}  // namespace
}  // namespace vindle::test
