/*
 * Checks that the controller answers the loading of a scene named exactly Game with one
 * error-level log line and, where a listener is joined, one event. One test loads scenes next to a
 * controller that already exists; the other creates the controller inside the Game scene, so it
 * has to report the very load that made it.
 */
#include "core/game_controller.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"

namespace {

using eng::LogLevel;
using vindle::GameController;

TEST(GameController, ReportsOnlyTheSceneNamedExactlyGame) {
    struct Case {
        const char* scene;
        int reports;
    };
    // The near misses differ by case, a trailing space or a longer name, so neither a prefix nor a
    // case-blind match would pass.
    const Case cases[] = {{"Game", 1}, {"Menu", 0}, {"game", 0}, {"Game ", 0}, {"GameOver", 0}};

    eng::Engine engine;
    auto& controller = eng::CreateObject("Controller").AddComponent<GameController>();
    int raised = 0;
    eng::Subscription s = controller.OnGameLoaded.Add([&] { ++raised; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        eng::SceneManager::RegisterScene(c.scene, nullptr);
        eng::LogCapture log;
        raised = 0;
        // Additive loading keeps the controller's own scene, so one controller serves each case.
        eng::SceneManager::LoadScene(c.scene, eng::LoadSceneMode::Additive);
        EXPECT_EQ(log.Count(LogLevel::Error, "Game loaded"), c.reports);
        EXPECT_EQ(raised, c.reports);
    }
}

TEST(GameController, ReportsTheGameSceneItLivesIn) {
    eng::Engine engine;
    eng::SceneManager::RegisterScene("Game", [](eng::Scene&) {
        eng::CreateObject("Controller").AddComponent<GameController>();
    });
    eng::LogCapture log;
    eng::SceneManager::LoadScene("Game");
    EXPECT_EQ(log.Count(LogLevel::Error, "Game loaded"), 1);

    // A second load brings a duplicate that destroys itself: still one line per load.
    log.Clear();
    eng::SceneManager::LoadScene("Game", eng::LoadSceneMode::Additive);
    EXPECT_EQ(log.Count(LogLevel::Error, "Game loaded"), 1);
}

}  // namespace
