// The Game scene's look follows the level's colour scheme: every hole, placed or waiting in the
// pool, draws through the scene's one hole material and every flag through its flag material,
// the ring behind the ball takes the scheme's colour, and the coin counter stands at the top of
// the view wherever the camera goes. Read from the draw list, as every backend gets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "levels/hole.hpp"
#include "levels/hole_trigger.hpp"
#include "levels/level_manager.hpp"
#include "play/camera_controller.hpp"
#include "play/player_controller.hpp"
#include "progression/coin_hud.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

bool Same(eng::Color a, eng::Color b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f &&
           std::fabs(a.b - b.b) < 1e-4f && std::fabs(a.a - b.a) < 1e-4f;
}

eng::SpriteRenderer* RendererOf(const eng::Transform& root, std::string_view path) {
    const eng::Transform* at = &root;
    std::size_t start = 0;
    while (at && start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        at = at->Find(path.substr(start, end - start));
        start = end + 1;
    }
    return at ? at->GetSceneObject().GetComponent<eng::SpriteRenderer>() : nullptr;
}

/// The colours of one pass of a renderer's commands in the list.
std::vector<eng::Color> PassColours(const eng::DrawList& list, const eng::Renderer& renderer,
                                    std::uint8_t pass) {
    std::vector<eng::Color> colours;
    for (const eng::DrawCommand* command : list.CommandsOf(renderer.Id()))
        if (command->key.pass == pass && command->indexCount > 0)
            colours.push_back(list.vertices[list.indices[command->firstIndex]].color);
    return colours;
}

class GameSceneLookTest : public HeadlessTest {
protected:
    const ColourScheme& Scheme(const LevelManager& levels) {
        return levels.levelColourSchemes.at(static_cast<std::size_t>(levels.currentColourScheme));
    }
};

TEST_F(GameSceneLookTest, EveryHolePlacedOrPooledDrawsThroughTheScenesMaterials) {
    // Level_2: a target and a trap placed, the rest of the holes in the pool.
    app::HeadlessRun run(AtLevel("Level_2", "", 60));
    const LevelManager& levels = *run.Scene().levelManager;
    ASSERT_FALSE(levels.levelColourSchemes.empty()) << "the scene loaded no colour schemes";
    ASSERT_EQ(levels.holeMaterials.size(), 1u);
    const eng::MaterialRef border = levels.holeMaterials[0];
    const eng::MaterialRef flag = levels.flagMaterial;
    ASSERT_TRUE(border && flag);
    // The level's scheme is on them.
    EXPECT_TRUE(
        Same(border->GetColor(LevelManager::_BorderColour), Scheme(levels).holeBorderColour));
    EXPECT_EQ(flag->GetTexture("MainTex"), Scheme(levels).flag);
    EXPECT_NE(flag->GetTexture("MainTex"), nullptr) << "the scheme's flag picture did not load";

    std::vector<Hole*> holes;
    eng::FindObjectsOfType(holes, true);
    int placed = 0, pooled = 0, targets = 0;
    for (const Hole* hole : holes) {
        SCOPED_TRACE(hole->GetSceneObject().Name());
        (hole->GetSceneObject().ActiveInHierarchy() ? placed : pooled) += 1;
        const eng::SpriteRenderer* visual = RendererOf(hole->GetTransform(), "Visual");
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->SharedMaterial(), border);
        if (hole->holeTrigger->holeType == HoleType::Target) {
            ++targets;
            const eng::SpriteRenderer* cloth = RendererOf(hole->GetTransform(), "Flag/Cloth");
            ASSERT_NE(cloth, nullptr);
            EXPECT_EQ(cloth->SharedMaterial(), flag);
        }
    }
    EXPECT_EQ(placed, 2);
    EXPECT_GT(pooled, 0);
    EXPECT_GT(targets, 1) << "no target in the pool";

    // One change of the material reaches the rim of every hole on the stage, and the inside
    // stays the inside.
    const eng::Color next{0.2f, 0.9f, 0.4f, 1};
    run.Scene().levelManager->holeMaterials[0]->SetColor(LevelManager::_BorderColour, next);
    eng::RenderSystem lister;
    eng::DrawList list;
    lister.BuildDrawList(list);
    int rims = 0;
    for (const Hole* hole : holes) {
        if (!hole->GetSceneObject().ActiveInHierarchy())
            continue;
        const eng::SpriteRenderer& visual = *RendererOf(hole->GetTransform(), "Visual");
        for (eng::Color c : PassColours(list, visual, 1)) {
            EXPECT_TRUE(Same(c, next));
            ++rims;
        }
        for (eng::Color c : PassColours(list, visual, 0))
            EXPECT_FALSE(Same(c, next)) << "the inside took the border's colour";
    }
    EXPECT_EQ(rims, placed);
}

TEST_F(GameSceneLookTest, TheRingBehindTheBallTakesTheSchemesColour) {
    app::HeadlessRun run(AtLevel("Level_3", "", 10));
    const LevelManager& levels = *run.Scene().levelManager;
    PlayerController& player = *run.Scene().player;
    ASSERT_TRUE(player.backgroundRingColourSource);
    player.EnableBackgroundRing();
    ASSERT_TRUE(player.backgroundRing);
    EXPECT_TRUE(Same(player.backgroundRing->color, Scheme(levels).backgroundRingColour));
}

TEST_F(GameSceneLookTest, TheCoinCounterStaysAtTheTopOfTheViewWhereverTheCameraGoes) {
    app::HeadlessRun run(AtLevel("Level_1", "", 400));
    const CoinHUD& coins = *run.Scene().coins;
    ASSERT_TRUE(coins.coinText) << "the counter has no text";
    EXPECT_EQ(coins.coinText->text, "0/0");

    struct Seen {
        eng::Vec3 screen;
        float pixelHeight;
    };
    auto look = [&] {
        const eng::Camera& camera = *eng::Camera::Main();
        const eng::TextRenderer& text = *coins.coinText;
        return Seen{camera.WorldToScreenPoint(text.GetTransform().Position()),
                    text.fontSize * text.GetTransform().LossyScale().y * camera.PixelsPerUnit()};
    };
    run.Step();
    const Seen first = look();

    // The camera rig moves and the view zooms, as the preview and the follow do, a step a
    // frame; the counter does not move on screen in any frame.
    CameraController& camera = *run.Scene().camera;
    const eng::Vec3 start = camera.cameraTransform->Position();
    const float size = camera.mainCam->OrthographicSize();
    for (int i = 1; i <= 30; ++i) {
        camera.cameraTransform->SetPosition(start + eng::Vec3{0.1f * i, 0.7f * i, 0});
        camera.mainCam->SetOrthographicSize(size * (1 + 0.05f * i));
        run.Step();
        const Seen now = look();
        ASSERT_NEAR(now.screen.x, first.screen.x, 1.0f) << "frame " << run.Frame();
        ASSERT_NEAR(now.screen.y, first.screen.y, 1.0f) << "frame " << run.Frame();
        ASSERT_NEAR(now.pixelHeight, first.pixelHeight, 0.5f) << "frame " << run.Frame();
    }

    // Top middle of the screen, below the edge, in front of the stage.
    const float width = static_cast<float>(eng::Screen::Width());
    const float height = static_cast<float>(eng::Screen::Height());
    EXPECT_NEAR(first.screen.x, width / 2, 1.0f);
    EXPECT_GT(first.screen.y, height * 0.8f);
    EXPECT_LT(first.screen.y + first.pixelHeight / 2, height);
    EXPECT_GT(first.screen.z, 0);
}

using GameSceneLookAssetsTest = HeadlessAssetsCopyTest;

TEST_F(GameSceneLookAssetsTest, ColourSchemesThatCannotBeReadStopTheGameWithTheReason) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: the file is gone
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, "the colour schemes are missing"},
        {"malformed", "{ \"ColourSchemes\": [", "Data/ColourSchemes"},
        {"no schemes", R"({"ColourSchemes": []})", "at least one scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHubStatics();
        LevelManager::ResetLevelPackList();
        if (c.text)
            Put("Data/ColourSchemes", c.text);
        else
            std::filesystem::remove(Folder() / "res/Data/ColourSchemes.json");
        const app::HeadlessResult result = app::RunHeadlessLevel(AtLevel("Level_1", "", 10));
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace vindle::test
