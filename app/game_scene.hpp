#pragma once
// The scene "Game": the one place that says which singletons the game has and how they are
// wired. Both runners build it, on an engine whose systems (physics, input, sound, drawing) they
// chose:
//
//   CoreGameController   the event hub, with the authored tuning data
//   feedback services    audio, haptics, particle effects
//   InputManager         taps and holds from the engine's touches
//   LevelManager         the level flow, with the authored pool capacities, the levels' colour
//                        schemes and the hole and flag materials they recolour
//   DailyRunManager      the daily clock, asking the settings' time server
//   ChunkManager         the endless run, with the authored tuning checked against the manifest
//   CameraController     the play camera and its kill trigger (a Fall hazard below the view)
//   Platform, Ball, PlayerController   from their templates
//   MenuManager, Pause, Settings, CheckPointManager, BoosterController, LevelComplete
//   CoinHUD              with its counter at the top of the camera's view
//   VindlePlayerModel, LocalSave   the player record, on the key-value source, kept locally
//   VindleSettingsModel  the settings record, in the player's settings file
//   the level-object pool, built once every template is registered
//
// Nothing here reads the command line; the runners turn options into GameSceneSettings.

#include <stdexcept>
#include <string>

#include "app/options.hpp"
#include "engine/net/sntp_client.hpp"
#include "engine/scene/scene_manager.hpp"
#include "feedback/feedback_services.hpp"
#include "levels/hole_templates.hpp"

namespace vindle {
class Ball;
class BoosterController;
class CameraController;
class CheckPointManager;
class ChunkManager;
class CoinHUD;
class CoreGameController;
class DailyRunManager;
class InputManager;
class LevelComplete;
class LevelManager;
class LocalSave;
class MenuManager;
class Pause;
class Platform;
class PlayerController;
class SaveNotice;
class Settings;
class VelmoraManager;
class VindlePlayerModel;
class VindleSettingsModel;
}  // namespace vindle

namespace vindle::app {

struct GameSceneSettings {
    /// Load the authored sounds; off, the scene is silent (faster tests).
    bool sounds = true;
    /// Whose record is played; the editor's id when no service says otherwise.
    std::string playerId = "EDITOR_USER";
    /// The level from which the booster bar opens; past every pack, so no level opens it
    /// until the bar exists.
    int boosterIntroIndex = 1000;
    /// The daily clock's time server.
    eng::SntpSettings timeServer;
    /// Built for the start-up, which identifies the player, binds and loads both records and
    /// builds the pool (with the service manager following the platform's player). Off, the
    /// records are bound here for `playerId` and the pool is built at once.
    bool startUp = false;
    /// No platform to name the player: the start-up takes the editor's player and the
    /// key-value source.
    bool inEditor = true;
};

/// The scene's singletons, for the runner that built it. Valid while the scene is loaded.
struct GameScene {
    CoreGameController* hub = nullptr;
    FeedbackServices feedback;
    InputManager* input = nullptr;
    LevelManager* levelManager = nullptr;
    DailyRunManager* dailyClock = nullptr;
    ChunkManager* chunks = nullptr;
    CameraController* camera = nullptr;
    Platform* platform = nullptr;
    Ball* ball = nullptr;
    PlayerController* player = nullptr;
    MenuManager* menus = nullptr;
    Pause* pause = nullptr;
    CheckPointManager* checkPoints = nullptr;
    CoinHUD* coins = nullptr;
    BoosterController* boosters = nullptr;
    LevelComplete* results = nullptr;
    VindlePlayerModel* playerModel = nullptr;
    VindleSettingsModel* settingsModel = nullptr;
    Settings* settings = nullptr;
    LocalSave* localSave = nullptr;
    SaveNotice* saveNotice = nullptr;
    /// Only in a scene built for the start-up.
    VelmoraManager* velmora = nullptr;
};

/// A level that cannot be started, in plain words.
class GameStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Registers every template the scene and the levels use, the holes drawing with
/// `holeMaterials` (new ones when left empty). Safe to call again.
void RegisterGameTemplates(const HoleTemplates::HoleMaterials& holeMaterials = {});

/// Registers the scene "Game" with these settings and loads it (Single, or on top of the splash)
/// on the current engine. Throws GameStartError when it cannot be built (a malformed tuning or
/// template file, colour schemes that are missing or malformed).
GameScene LoadGameScene(const GameSceneSettings& settings,
                        eng::LoadSceneMode mode = eng::LoadSceneMode::Single);

/// Plays `level` from its start in the arcade mode: the pack and index (or the pack and index
/// of the level order that names it), the level built, the level-start sequence started on the
/// level manager. Throws GameStartError for a pack or index outside the orders, a name no
/// level order holds (a chunk, a level order's own name, a file name), a level file that is
/// missing or malformed, or a level object whose template has no pool.
void StartLevel(const GameScene& scene, const LevelChoice& level);

/// Plays the day's endless run: the daily clock asks its time server unless told not to
/// (waiting at most the query's deadline), then the chunks of the day's seed are built and the
/// level-start sequence starts. Throws GameStartError when the run cannot be built.
void StartEndlessRun(const GameScene& scene, bool askTimeServer = true);

/// At quit: writes again what a failed save left unsaved (the won levels kept in memory).
/// Empty when everything is saved; otherwise why it still is not, also logged as a warning.
std::string SaveBeforeQuit();

/// Runs one frame of the loaded scene before any level starts, as the game shows its first
/// screen for at least a frame: the scene's components start in it and join the level flow's
/// events (the camera's preview and follow, the player's reset), which a level started at once
/// would raise before anyone listens.
void RunSceneStartFrame(float dt);

}  // namespace vindle::app
