// Level 1 as a player sees it: the game started as the window starts it, drawn by the software
// backend into a 540 x 960 picture, written to PNG and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/colour_schemes.hpp"
#include "app/desktop_game.hpp"
#include "core/core_game_controller.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/json.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/resources.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "levels/hole.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "progression/coin_hud.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {

namespace {

// The screen, the backend and the saved picture share this size, which lets the tests turn
// projected points into pixel positions without scaling.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Clamps before scaling, so a component of 1.2 compares as 255 and a negative one as 0.
int Channel(float v) {
    return static_cast<int>(std::lround(eng::Clamp01(v) * 255.0f));
}

// Compares red, green and blue separately and ignores alpha. A larger tolerance makes a positive
// check looser but a negated one stricter, as in the coin counter test, which passes 10.
bool Near(eng::Rgba8 p, eng::Color c, int tolerance = 6) {
    return std::abs(p.r - Channel(c.r)) <= tolerance && std::abs(p.g - Channel(c.g)) <= tolerance &&
           std::abs(p.b - Channel(c.b)) <= tolerance;
}

std::string Show(eng::Rgba8 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

// Reads the first three components of a colour member from a template's JSON. Alpha is set to 1
// and has no effect on Near.
eng::Color AuthoredColour(std::string_view templateName, std::string_view member) {
    const auto text = eng::Resources::LoadText(templateName);
    const eng::Json json = eng::Json::parse(text.value());
    const eng::Json& c = json.at(std::string(member));
    return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1};
}

class LevelRenderTest : public HeadlessTest {
protected:
    LevelRenderTest() {
        eng::Screen::SetSize(kWidth, kHeight);
        engine_ = std::make_unique<eng::Engine>();
        engine_->AddSystem<eng::InputSystem>(std::make_unique<eng::ScriptedInputSource>());
        engine_->AddSystem<eng::PhysicsWorld>();
        engine_->AddSystem<eng::AudioSystem>();
        auto backend = eng::SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        // Without a backend render_ stays null, and SetUp reports it, because GoogleTest's fatal
        // assertions cannot be used in a constructor.
        if (backend)
            render_ = &engine_->AddSystem<eng::RenderSystem>(std::move(backend));
    }
    ~LevelRenderTest() override {
        // The engine goes first, so its teardown still sees the screen size it was built with.
        engine_.reset();
        eng::Screen::ResetSize();
    }

    void SetUp() override {
        ASSERT_NE(render_, nullptr) << "no software renderer";
        app::GameSceneSettings settings;
        settings.sounds = false;
        scene_ = *app::StartDesktopGame(settings, app::LevelChoice{});
        // Play until the preview is over and the ball sits on the board.
        int ready = 0;
        auto subscription = CoreGameController::OnLevelReady.Add([&](Level*) { ++ready; });
        for (int i = 0; i < 1200 && ready == 0; ++i)
            engine_->Frame(1.0f / 60.0f);
        // A count of 0 means the 1200 frames, 20 simulated seconds, ran out. A count above 1 means
        // the event fired more than once in the frame that ended the loop.
        ASSERT_EQ(ready, 1) << "level 1 never became ready";
        engine_->RunFrames(60, 1.0f / 60.0f);

        // One picture per test: ctest runs them side by side.
        const std::string path =
            (std::filesystem::path(::testing::TempDir()) /
             (std::string("vindle_level_1_") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                .string();
        // The request comes before the frame that serves it: the file is loaded only after that
        // frame has been drawn.
        render_->CaptureScreenshot(path);
        engine_->Frame(1.0f / 60.0f);
        picture_ = eng::LoadPng(path);
        ASSERT_TRUE(picture_) << "no picture written to " << path;
        ASSERT_EQ(picture_->width, kWidth);
        ASSERT_EQ(picture_->height, kHeight);
    }

    /// The picture's pixel under a world point.
    eng::Rgba8 At(eng::Vec3 world) const {
        // Projects through the camera as it stands now, onto a picture taken in SetUp. The two
        // agree because the tests run no further frames; a test that did would need a new picture
        // first.
        const eng::Vec3 s = eng::Camera::Main()->WorldToScreenPoint(world);
        // Screen y runs up and bitmap rows run down, so a screen y of 0 reads row 959.
        return picture_->At(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }

    float PixelsPerUnit() const { return eng::Camera::Main()->PixelsPerUnit(); }

    std::unique_ptr<eng::Engine> engine_;
    // Not owned: it points to a system inside engine_ and is invalid once the engine is reset.
    eng::RenderSystem* render_ = nullptr;
    app::GameScene scene_;
    std::optional<eng::Bitmap> picture_;
};

}  // namespace

TEST_F(LevelRenderTest, TheBallShowsInItsColourWhereItIs) {
    const eng::Vec3 ball = scene_.ball->ballTransform->Position();
    const eng::Color colour = AuthoredColour("Templates/Player/Ball", "Colour");
    EXPECT_TRUE(Near(At(ball), colour)) << Show(At(ball));
    // Beside it, one and a half radii out, the ball is not drawn.
    const eng::Vec3 beside{ball.x + 0.7f, ball.y + 0.7f, ball.z};
    // An offset of 0.7 along both axes puts this point about 0.99 units from the ball's centre.
    EXPECT_FALSE(Near(At(beside), colour)) << Show(At(beside));
}

TEST_F(LevelRenderTest, TheBackgroundIsTheCamerasOwnAndNotBlank) {
    const eng::Color sky = eng::Camera::Main()->BackgroundColor();
    EXPECT_GT(sky.r + sky.g + sky.b, 0.1f) << "a black stage";
    // The top corners hold nothing of the level.
    EXPECT_TRUE(Near(picture_->At(2, 2), sky)) << Show(picture_->At(2, 2));
    EXPECT_TRUE(Near(picture_->At(kWidth - 3, 2), sky)) << Show(picture_->At(kWidth - 3, 2));
    std::set<std::uint32_t> colours;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
            const eng::Rgba8 p = picture_->At(x, y);
            // Packs the channels into one number so that equal colours collapse in the set: (1, 2,
            // 3) becomes 66051. Every fourth pixel each way gives 135 by 240 samples.
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
        }
    EXPECT_GT(colours.size(), 4u) << "the picture is nearly one colour";
}

// The border of the target hole takes the colour of the level's scheme, scheme 0 on level 1.
TEST_F(LevelRenderTest, TheTargetHolesBorderHasTheSchemesColour) {
    const LevelManager& levels = *scene_.levelManager;
    // Checked first because the border colour below is taken from entry 0, which must be the
    // scheme in use.
    ASSERT_EQ(levels.currentColourScheme, 0);
    ASSERT_FALSE(levels.levelColourSchemes.empty());
    const eng::Color border = levels.levelColourSchemes[0].holeBorderColour;

    std::vector<Hole*> holes;
    eng::FindObjectsOfType(holes);
    const Hole* target = nullptr;
    for (const Hole* h : holes)
        if (h->IsLevelTarget())
            target = h;
    ASSERT_NE(target, nullptr);
    const eng::Vec3 centre = target->GetTransform().Position();
    // World scale is used, so scaling on the hole's parents counts too. A scale of 2 gives a
    // radius of 1.6 units.
    const float radius = 0.8f * target->GetTransform().LossyScale().x;
    // The lower half of the rim: the flag stands on the upper one.
    int matching = 0, sampled = 0;
    // Angles run counterclockwise from the right, so 270 is straight down. Fifteen angles with
    // about 18 distances each, from 85% to 102% of the radius, give some 270 samples.
    for (int a = 200; a <= 340; a += 10)
        for (float k = 0.85f; k <= 1.02f; k += 0.01f) {
            const float t = static_cast<float>(a) * eng::kPi / 180.0f;
            ++sampled;
            if (Near(At({centre.x + std::cos(t) * radius * k, centre.y + std::sin(t) * radius * k,
                         centre.z}),
                     border))
                ++matching;
        }
    // More than a tenth is enough, about 27 samples, so the border may fill just part of the band
    // that is scanned.
    EXPECT_GT(matching, sampled / 10) << "the rim is not in the scheme's border colour";
    // Without this check a disc filled entirely with the border colour would pass.
    EXPECT_FALSE(Near(At(centre), border)) << "the hole's inside is not its border";
}

// The coin counter's text is drawn where it stands, at the top of the view.
TEST_F(LevelRenderTest, TextIsDrawnWhereTheCoinCounterStands) {
    ASSERT_NE(scene_.coins, nullptr);
    const eng::TextRenderer* text = scene_.coins->coinText.Get();
    ASSERT_NE(text, nullptr) << "the coin counter has no text";
    const eng::Vec3 at = text->GetTransform().Position();
    const eng::Color sky = eng::Camera::Main()->BackgroundColor();
    // One world unit in whole pixels. The area searched reaches one unit above and below the
    // text's position and two to either side; at 54 pixels per unit that is 217 by 109 pixels.
    const int half = static_cast<int>(PixelsPerUnit());
    const eng::Vec3 s = eng::Camera::Main()->WorldToScreenPoint(at);
    // Counts pixels that differ clearly from the background, whatever their colour, so the test
    // does not depend on the text's own colour or on the number shown.
    int drawn = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -2 * half; dx <= 2 * half; ++dx)
            if (!Near(picture_->At(static_cast<int>(s.x) + dx,
                                   kHeight - 1 - static_cast<int>(s.y) + dy),
                      sky, 10))
                ++drawn;
    EXPECT_GT(drawn, 20) << "nothing drawn around the coin counter";
}

}  // namespace vindle::test
