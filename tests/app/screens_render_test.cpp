// The Home hub, level selection, the results, the pause screen and settings as a player sees
// them at 720 x 1280: drawn by
// the software backend with the drawing fonts measuring the texts, every text shown is whole
// (no line dropped), a one-line label stays on one line, and its rectangle is on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.hpp"
#include "core/core_game_controller.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/scene/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sdl/sdl_text_measurer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "levels/level_manager.hpp"
#include "menus/hub_controller.hpp"
#include "menus/menu_manager.hpp"
#include "menus/pause.hpp"
#include "menus/settings.hpp"
#include "persistence/vindle_player_model.hpp"
#include "progression/level_complete.hpp"
#include "tests/app/headless_fixture.hpp"

namespace vindle::test {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

/// What a text says, without markup or white space.
std::string Letters(std::string_view text) {
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag && !std::isspace(static_cast<unsigned char>(c)))
            out += c;
    }
    return out;
}

struct ScreenBox {
    float left, bottom, right, top;
    bool Overlaps(const ScreenBox& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

ScreenBox BoxOf(const eng::RectTransform& rect) {
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const eng::Vec3& corner : rect.GetWorldCorners()) {
        const eng::Vec2 s = eng::RectTransformUtility::WorldToScreenPoint(nullptr, corner);
        box = {std::min(box.left, s.x), std::min(box.bottom, s.y), std::max(box.right, s.x),
               std::max(box.top, s.y)};
    }
    return box;
}

struct Shown {
    eng::Text* text;
    /// What shows it: the screen, or the nearest mask above it.
    ScreenBox within;
};

/// The active texts below `at` that show at all: a text wholly outside its mask (a pack's grid
/// waiting beside the view) is not seen.
void Collect(eng::Transform& at, ScreenBox within, std::vector<Shown>& out) {
    if (!at.GetSceneObject().ActiveInHierarchy())
        return;
    const auto* rect = at.GetSceneObject().GetComponent<eng::RectTransform>();
    if (rect && at.GetSceneObject().GetComponent<eng::Mask>())
        within = BoxOf(*rect);
    if (eng::Text* text = at.GetSceneObject().GetComponent<eng::Text>();
        text && rect && BoxOf(*rect).Overlaps(within))
        out.push_back({text, within});
    for (int i = 0; i < at.ChildCount(); ++i)
        Collect(*at.GetChild(i), within, out);
}

class ScreensRenderTest : public HeadlessTest {
protected:
    ScreensRenderTest() {
        eng::Screen::SetSize(kWidth, kHeight);
        engine_ = std::make_unique<eng::Engine>();
        engine_->AddSystem<eng::InputSystem>(std::make_unique<eng::ScriptedInputSource>());
        engine_->AddSystem<eng::PhysicsWorld>();
        engine_->AddSystem<eng::UiSystem>();
        engine_->AddSystem<eng::AudioSystem>();
        auto backend = eng::SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        if (backend) {
            eng::SetTextMeasurer(std::make_unique<eng::SdlTextMeasurer>(backend->Fonts()));
            render_ = &engine_->AddSystem<eng::RenderSystem>(std::move(backend));
        }
    }
    ~ScreensRenderTest() override {
        engine_.reset();
        eng::SetTextMeasurer(nullptr);
        eng::Screen::ResetSize();
    }

    void SetUp() override {
        ASSERT_NE(render_, nullptr) << "no software renderer";
        app::GameSceneSettings settings;
        settings.sounds = false;
        scene_ = app::LoadGameScene(settings);
        app::RunSceneStartFrame(1.0f / 60.0f);
        Frames(30);
    }

    void Frames(int n) { engine_->RunFrames(n, 1.0f / 60.0f); }
    void Settle() {
        for (int i = 0; i < 600 && MenuManager::Instance()->inTransition; ++i)
            Frames(1);
        Frames(60);
    }

    /// Every shown text below `root`: whole, on one line when its box holds one, on screen.
    void ExpectTextsHeld(eng::Transform& root, int atLeast) {
        std::vector<Shown> texts;
        const ScreenBox screen{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        Collect(root, screen, texts);
        int checked = 0;
        for (const Shown& shown : texts) {
            eng::Text* text = shown.text;
            const std::string said = Letters(text->GetText());
            if (said.empty() || text->color.a <= 0)
                continue;
            ++checked;
            SCOPED_TRACE(text->GetSceneObject().Name() + ": " + text->GetText());
            EXPECT_EQ(Letters(text->ShownText()), said) << "a line was dropped";
            const auto* rect = text->GetSceneObject().GetComponent<eng::RectTransform>();
            if (rect->Rect().height < 2 * text->ShownFontSize()) {
                EXPECT_EQ(text->LineCount(), 1) << "a one-line label wrapped";
            }
            // Whole inside the screen and inside the mask that shows it.
            const ScreenBox box = BoxOf(*rect);
            for (const ScreenBox& frame : {screen, shown.within}) {
                EXPECT_GE(box.left, frame.left - 0.5f);
                EXPECT_LE(box.right, frame.right + 0.5f);
                EXPECT_GE(box.bottom, frame.bottom - 0.5f);
                EXPECT_LE(box.top, frame.top + 0.5f);
            }
        }
        EXPECT_GE(checked, atLeast);
        // The picture is drawn from this frame's list without a complaint.
        render_->CaptureScreenshot(
            (std::filesystem::path(::testing::TempDir()) /
             ("vindle_screen_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              ".png"))
                .string());
        Frames(1);
    }

    std::unique_ptr<eng::Engine> engine_;
    eng::RenderSystem* render_ = nullptr;
    app::GameScene scene_;
};

TEST_F(ScreensRenderTest, TheHomeHubsTextsFitOnScreen) {
    ASSERT_EQ(MenuManager::Instance()->currentMenuState, MenuState::Home);
    // The home page and the tab bar's five labels.
    ExpectTextsHeld(MenuManager::Instance()->hub.canvasGroup->GetTransform(), 9);
}

TEST_F(ScreensRenderTest, LevelSelectionsTextsFitOnScreen) {
    HubController::Instance()->OnLevelsHubButton();
    Settle();
    ASSERT_EQ(MenuManager::Instance()->currentMenuState, MenuState::LevelSelection);
    ExpectTextsHeld(MenuManager::Instance()->hub.canvasGroup->GetTransform(), 10);
}

TEST_F(ScreensRenderTest, TheResultsTextsFitOnScreen) {
    LevelManager& levels = *LevelManager::Instance();
    levels.currentLevelIndex = 0;
    levels.maxCoins = 12;
    levels.LevelProgress.ResetProgress();
    levels.LevelProgress.CoinsCollected = 12;
    // As after play: the hub is put away.
    MenuManager& menus = *MenuManager::Instance();
    UpdateCanvasGroup::DeactivateCanvasGroup(menus.hub);
    menus.DisableMenu(MenuState::Home);
    menus.currentMenuState = MenuState::Game;
    LevelComplete& results = *LevelComplete::Instance();
    results.OnLevelComplete();
    for (int i = 0; i < 1200 && results.SequenceRunning(); ++i)
        Frames(1);
    Frames(60);
    const Menu* menu = MenuManager::Instance()->FindMenu(MenuState::LevelComplete);
    ASSERT_NE(menu, nullptr);
    ExpectTextsHeld(menu->canvasGroup->GetTransform(), 10);
}

TEST_F(ScreensRenderTest, ThePauseScreensTextsFitOnScreenAndSoDoesItsCountdown) {
    app::StartLevel(scene_, app::LevelChoice{0, 0, "Level_1"});
    for (int i = 0; i < 600 && !LevelManager::Instance()->LevelReady(); ++i)
        Frames(1);
    ASSERT_TRUE(LevelManager::Instance()->LevelReady());
    Pause& pause = *Pause::Instance();
    eng::Transform& screen = *pause.countdownText->GetTransform().Parent();
    pause.PauseGame();
    Frames(10);
    ASSERT_TRUE(MenuManager::Instance()->pauseCanvas->ActiveSelf());
    // The title and the three buttons' labels.
    ExpectTextsHeld(screen, 4);

    pause.PauseGame();
    Frames(5);
    ASSERT_TRUE(pause.countdownText->GetSceneObject().ActiveSelf());
    ASSERT_FALSE(MenuManager::Instance()->pauseCanvas->ActiveSelf());
    ExpectTextsHeld(screen, 1);
}

TEST_F(ScreensRenderTest, TheSettingsPagesTextsFitOnScreen) {
    HubController::Instance()->OnSettingsHubButton();
    Settle();
    ASSERT_EQ(MenuManager::Instance()->currentMenuState, MenuState::Settings);
    // The title, the four switches' labels and the tab bar's five.
    ExpectTextsHeld(MenuManager::Instance()->hub.canvasGroup->GetTransform(), 10);

    // Each switch's knob sits on its track, switched on and switched off.
    Settings& settings = *Settings::Instance();
    const std::vector<SettingsButton*> rows = {
        settings.soundButton.Get(), settings.musicButton.Get(), settings.hapticButton.Get(),
        settings.notificationsButton.Get()};
    for (int press = 0; press < 2; ++press) {
        for (SettingsButton* row : rows) {
            ASSERT_NE(row, nullptr);
            SCOPED_TRACE(row->label->GetText() + (press ? " pressed" : ""));
            const ScreenBox track =
                BoxOf(*row->button->GetSceneObject().GetComponent<eng::RectTransform>());
            const ScreenBox knob = BoxOf(*row->buttonSwitch);
            EXPECT_GE(knob.left, track.left - 0.5f);
            EXPECT_LE(knob.right, track.right + 0.5f);
            if (!press)
                row->button->Press();
        }
        Frames(1);
    }

    // The dots under the two halves' labels sit clear of every row.
    HubController& hub = *HubController::Instance();
    for (eng::SceneObject* dot : {hub.settingsBall.Get(), hub.languagesBall.Get()}) {
        ASSERT_NE(dot, nullptr);
        SCOPED_TRACE(dot->Name());
        const ScreenBox ball = BoxOf(*dot->GetComponent<eng::RectTransform>());
        for (SettingsButton* row : rows) {
            // The switch's row is the panel that holds it.
            eng::Transform* panel = row->GetSceneObject().GetTransform().Parent();
            ASSERT_NE(panel, nullptr);
            EXPECT_FALSE(
                ball.Overlaps(BoxOf(*panel->GetSceneObject().GetComponent<eng::RectTransform>())))
                << row->label->GetText();
        }
    }
}

}  // namespace
}  // namespace vindle::test
