// The game's executable: reads the command line, sets the folders, starts the engine and the
// games service SDK the way the device build does, then plays in a window, or headless when
// asked or when there is no display.

#include <iostream>
#include <memory>
#include <string>

#include "app/classic_runner.hpp"
#include "app/desktop_game.hpp"
#include "app/game_scene.hpp"
#include "app/headless_runner.hpp"
#include "app/interface_dump.hpp"
#include "app/options.hpp"
#include "app/window_runner.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/folder_lock.hpp"
#include "engine/platform/paths.hpp"
#include "engine/routine/main_thread.hpp"
#include "levels/chunk_manager.hpp"
#include "levels/level_manager.hpp"
#include "sdk/platform/sdk_launch.hpp"

namespace {

using vindle::app::Options;

// Prints its own error, so the caller only has to fold the returned flag into the exit code.
bool WriteReport(const std::string& path, const eng::Json& report) {
    const eng::IoStatus written =
        eng::Files::WriteAllTextAtomic(path, eng::DumpJson(report, 2) + "\n");
    if (!written)
        std::cerr << "vindle: cannot write the report: " << written.Error() << "\n";
    return written.Ok();
}

int RunWindowed(vindle::app::WindowRunner& window, const Options& options) {
    std::unique_ptr<vindle::app::TouchScript> script;
    // The script is read and parsed before the SDK and the game start, so a bad script ends the
    // run with code 1 before any of that has begun.
    if (!options.script.empty()) {
        const auto text = eng::Files::ReadAllText(options.script);
        if (!text) {
            std::cerr << "vindle: cannot read the touch script: " << text.Error() << "\n";
            return 1;
        }
        try {
            script = vindle::app::ReadWindowScript(*text);
        } catch (const std::invalid_argument& e) {
            std::cerr << "vindle: touch script '" << options.script << "': " << e.what() << "\n";
            return 1;
        }
    }

    // As the device build starts: the SDK before the first scene; its signed-in player plays.
    auto platformSettings =
        vindle::sdk::StandInPlatformSettings::Load(vindle::sdk::DefaultStandInSettingsPath());
    // Must come before LaunchSdk, which takes these settings over.
    if (options.noPlatform)
        platformSettings.enabled = false;
    vindle::sdk::SdkLaunch sdk = vindle::sdk::LaunchSdk(std::move(platformSettings));

    vindle::app::GameSceneSettings settings;
    settings.timeServer = vindle::app::TimeServerSettings(options);
    // The signed-in player replaces the default id; with no platform, or nobody signed in,
    // value_or or the skipped branch leaves the default of GameSceneSettings in place.
    if (sdk.platform)
        settings.playerId = sdk.platform->CurrentPlayerId().value_or(settings.playerId);
    settings.inEditor = !sdk.platform;
    try {
        // A level that cannot start arrives here as an exception and becomes a plain message and
        // code 1, before the first frame.
        vindle::app::StartDesktopGame(settings, options.level, options.endless);
    } catch (const std::exception& e) {
        std::cerr << "vindle: " << e.what() << "\n";
        return 1;
    }
    window.SetScreenResizedHandler(vindle::app::FollowScreenWidth);
    // From the run's first frame, as headless.
    vindle::app::TouchScript* touches = script.get();
    if (script)
        window.Input().SetScript(std::move(script));

    vindle::app::RunLimits limits;
    limits.frames = options.frames;
    limits.screenshotFrame = options.screenshotFrame;
    limits.screenshot = options.screenshot;
    // Scripts name frames, so their runs use a fixed frame time: with real frame times the same
    // script would meet a different game state on each machine.
    limits.fixedFrameTime = !options.script.empty();
    // A script plays the same frames as headless: the start-up's answers from the platform's
    // and the pool's threads come between frames.
    vindle::app::FrameFence fence(sdk.platform.get());
    if (touches)
        limits.beforeFrame = [&fence] { fence.BeforeFrame(); };
    eng::Json interfaceDump;
    // The fence is released before the dump is taken. An unset uiDumpFrame equals no frame, so the
    // dump is then left for after the run. The result turns false once the script has an error,
    // such as a press that could not be made.
    limits.afterFrame = [&](int frame) {
        fence.AfterFrame();
        if (!options.uiDump.empty() && options.uiDumpFrame == frame)
            interfaceDump = vindle::app::DescribeInterface(frame);
        return !touches || touches->Error().empty();
    };
    const vindle::app::RunResult result = window.Run(limits);
    bool ok = !result.screenshotFailed;
    // Tells the script how many frames were played, so that a press still waiting can become an
    // error, which is why Error() is read after it. A player who quits has cut the script short,
    // and that is not held against it.
    if (touches && !result.quit)
        touches->RunEnded(result.frames);
    if (touches && !touches->Error().empty()) {
        std::cerr << "vindle: " << touches->Error() << "\n";
        ok = false;
    }
    if (!options.uiDump.empty()) {
        // Still null means the chosen frame was not reached, for example frame 300 asked for in a
        // run that ended at 120. It is reported only when nothing else has failed, since an
        // earlier error already explains the short run.
        if (interfaceDump.is_null() && options.uiDumpFrame && ok) {
            std::cerr << "vindle: no interface dump of frame " << *options.uiDumpFrame
                      << ": the run ended at frame " << result.frames << "\n";
            ok = false;
        }
        // Without a dump from the chosen frame, the interface at the end of the run is described
        // instead, so a file is written even for a failed run.
        if (interfaceDump.is_null())
            interfaceDump = vindle::app::DescribeInterface(result.frames);
        if (const eng::IoStatus written =
                vindle::app::WriteInterfaceDump(options.uiDump, interfaceDump);
            !written) {
            std::cerr << "vindle: cannot write the interface dump: " << written.Error() << "\n";
            ok = false;
        }
    }
    eng::Log::Info("Ran {} frames in a window{}", result.frames,
                   result.quit ? ", until the player quit" : "");
    if (const std::string unsaved = vindle::app::SaveBeforeQuit(); !unsaved.empty())
        std::cerr << "vindle: your progress could not be saved: " << unsaved << "\n";

    if (!options.report.empty()) {
        eng::Json report = eng::Json::object();
        report["mode"] = "windowed";
        report["frames"] = result.frames;
        report["quit"] = result.quit;
        report["sound"] = window.HasSound();
        report["renderer"] = window.Renderer().RendererName();
        if (const vindle::LevelManager* levels = vindle::LevelManager::Instance()) {
            report["levelPack"] = vindle::LevelManager::CurrentLevelPack();
            report["levelIndex"] = levels->currentLevelIndex;
        }
        if (const vindle::ChunkManager* chunks = vindle::ChunkManager::Instance();
            chunks && options.endless)
            report["endless"] = {{"seed", chunks->seed},
                                 {"chunksCrossed", chunks->totalChunksCrossed}};
        // WriteReport stands first on purpose: with `ok` on the left, a failed run would
        // short-circuit and leave no report.
        ok = WriteReport(options.report, report) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const vindle::app::ParsedOptions parsed =
        vindle::app::ParseOptions(argc, argv, std::cout, std::cerr);
    // Tests whether an exit code is present, not its value, so a code of 0 also ends the program
    // here.
    if (parsed.exit)
        return *parsed.exit;
    const Options& options = parsed.options;
    eng::Log::SetConsoleLevel(options.logLevel);

    // Both folders have to be set before the data path is read for the lock below, or the lock
    // would be taken in the wrong folder.
    if (!options.resources.empty())
        eng::Paths::SetResourceRoot(options.resources);
    if (!options.data.empty())
        eng::Paths::SetPersistentDataPath(options.data);

    // Before anything reads or writes the data folder: a second game on it would write back
    // what it loaded over what the first one saved.
    const std::string dataFolder = eng::Paths::PersistentDataPath();
    // Held until main returns, so it covers the whole run and the save at quit. Code 3 sets a busy
    // folder apart from the code 1 of other failures.
    const eng::FolderLock lock(dataFolder, "vindle.lock");
    if (lock.Busy()) {
        std::cerr << "vindle: the game is already running with the data folder '" << dataFolder
                  << "'; close it first, or give another folder with --data\n";
        return 3;
    }
    // A lock that failed for a reason other than a second game is only a warning, and the game
    // goes on without it.
    if (!lock.Locked())
        eng::Log::Warning("The data folder is not locked against a second game: {}", lock.Error());
    eng::MainThread::SetMainThread();

    std::unique_ptr<vindle::app::WindowRunner> window;
    if (options.mode != vindle::app::RunMode::Headless) {
        std::string why;
        window = vindle::app::WindowRunner::Open({}, why);
        // Only an explicit windowed mode fails without a window; otherwise the reason is printed
        // and the run goes on headless.
        if (!window && options.mode == vindle::app::RunMode::Windowed) {
            std::cerr << "vindle: cannot open a window: " << why << "\n";
            return 1;
        }
        if (!window)
            std::cerr << "vindle: " << why << "; running headless\n";
    }
    const bool windowed = vindle::app::ResolveRunMode(options.mode, window != nullptr) ==
                          vindle::app::RunMode::Windowed;
    if (options.classic)
        return windowed ? vindle::app::RunClassicWindowed(*window, options)
                        : vindle::app::RunClassicHeadless(options);
    if (windowed)
        return RunWindowed(*window, options);
    return vindle::app::RunHeadless(options);
}
