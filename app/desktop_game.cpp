/*
 * Starts the game for the window in one of two ways. With neither a level nor the endless run
 * asked for, it goes through the splash and returns nothing, as the Game scene comes frames later;
 * otherwise it loads the scene, runs one frame and starts play at once. Both ways attach a
 * NextLevelOnWin to the loaded scene. The other two functions fit touches to the window's size.
 */
#include "app/desktop_game.hpp"

#include "app/headless_runner.hpp"
#include "app/next_level_on_win.hpp"
#include "app/start_up.hpp"
#include "app/window_runner.hpp"
#include "engine/input/screen.hpp"
#include "engine/routine/scope_guard.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_manager.hpp"
#include "play/input_manager.hpp"

namespace vindle::app {

std::optional<GameScene> StartDesktopGame(const GameSceneSettings& settings,
                                          const std::optional<LevelChoice>& level, bool endless,
                                          std::function<void(const GameScene&)> onGameLoaded) {
    if (!level && !endless) {
        // As the game starts: the splash, the start-up, then Home.
        StartFromSplash(settings, [onGameLoaded = std::move(onGameLoaded)](const GameScene& scene) {
            // Made inside the callback because the scene it needs does not exist until the splash
            // has loaded it.
            eng::CreateObject("NextLevelOnWin").AddComponent<NextLevelOnWin>().SetScene(scene);
            if (onGameLoaded)
                onGameLoaded(scene);
        });
        return std::nullopt;
    }
    GameScene scene = LoadGameScene(settings);
    eng::CreateObject("NextLevelOnWin").AddComponent<NextLevelOnWin>().SetScene(scene);
    // What the scene puts off to its first frame, such as reading the settings, happens here,
    // before play starts.
    RunSceneStartFrame(static_cast<float>(WindowRunner::kTargetFrameTime));
    // The endless run wins when a level is named as well. Otherwise the level must hold a value,
    // since having neither returned above.
    if (endless)
        StartEndlessRun(scene);
    else
        StartLevel(scene, *level);
    if (onGameLoaded)
        onGameLoaded(scene);
    return scene;
}

std::unique_ptr<TouchScript> ReadWindowScript(std::string_view script, bool interfacePresses) {
    // Held sides are placed on the screen the script is read against.
    const int width = eng::Screen::Width(), height = eng::Screen::Height();
    eng::Screen::ResetSize();
    // Puts the window's size back even when the parser throws on a bad line.
    auto restore = eng::Finally([&] { eng::Screen::SetSize(width, height); });
    auto touches = ParseTouchScript(script, static_cast<float>(WindowRunner::kTargetFrameTime),
                                    interfacePresses);
    touches->SetScriptScreen({static_cast<float>(eng::Screen::kDefaultWidth),
                              static_cast<float>(eng::Screen::kDefaultHeight)});
    return touches;
}

void FollowScreenWidth(int width, int /*height*/) {
    InputManager* manager = InputManager::Instance();
    if (!manager)
        return;
    // Another kind of source has no such split and is left alone. A width of 1000 puts the split
    // at 500.
    if (auto* touch = dynamic_cast<TouchInputSource*>(&manager->CurrentInputSource()))
        touch->screenThreshold = static_cast<float>(width) * 0.5f;
}

}  // namespace vindle::app
