/*
 * Plays the classic game either without a window or in one, and turns the outcome into an exit
 * code. Both entry points read the touch script, play up to a bound, log a summary and write a
 * JSON report when a path was given. A std::exception on the way ends in Fail, which prints it and
 * gives 2. They differ in who steps the frames: ClassicRun plays by itself, while the windowed run
 * prepares a scene and leaves the loop to WindowRunner.
 */
#include "app/classic_runner.hpp"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/desktop_game.hpp"
#include "app/headless_runner.hpp"
#include "app/window_runner.hpp"
#include "classic/classic_scene.hpp"
#include "classic/control.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

namespace vindle::app {

namespace {

int Fail(const std::string& why) {
    std::cerr << "vindle: " << why << "\n";
    return 2;
}

bool WriteReport(const std::string& path, const eng::Json& report) {
    // No path means that no report was asked for, which counts as success and leaves the exit code
    // alone.
    if (path.empty())
        return true;
    const eng::IoStatus written =
        eng::Files::WriteAllTextAtomic(path, eng::DumpJson(report, 2) + "\n");
    if (!written)
        std::cerr << "vindle: cannot write the report: " << written.Error() << "\n";
    return written.Ok();
}

/// The options' script text, or "" without one; throws std::runtime_error when unreadable.
std::string ScriptText(const Options& options) {
    if (options.script.empty())
        return {};
    const auto text = eng::Files::ReadAllText(options.script);
    if (!text)
        throw std::runtime_error("cannot read the touch script: " + text.Error());
    return *text;
}

}  // namespace

int RunClassicHeadless(const Options& options) {
    classic::ClassicRunSettings settings;
    settings.level = options.classicLevel;
    settings.maxFrames = options.frames.value_or(kHeadlessDefaultFrames);
    try {
        // The game's own script form: holds and taps by side, or the engine's lines.
        settings.touches = ParseTouchScript(ScriptText(options), classic::kClassicFrameTime, false);
        // The settings are moved away here, so the level, the bound and the touches must all be
        // set before this line.
        classic::ClassicRun run(std::move(settings));
        run.Play();
        const eng::Json report = run.Report();
        // WriteReport has already printed the reason, so this returns the code directly instead of
        // going through Fail.
        if (!WriteReport(options.report, report))
            return 2;
        eng::Log::Info(
            "Ran {} frames of the classic game headless: {} levels completed, {} "
            "game overs",
            run.Frame(), run.LevelsCompleted(), run.GameOvers());
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

int RunClassicWindowed(WindowRunner& window, const Options& options) {
    try {
        // Read before the scene is loaded, so a bad script ends the run before a level starts. It
        // stays null without a script.
        std::unique_ptr<eng::InputSource> script;
        if (!options.script.empty())
            script = ReadWindowScript(ScriptText(options), false);
        classic::ClassicSceneSettings sceneSettings;
        const classic::ClassicScene scene = classic::LoadClassicScene(sceneSettings);
        classic::StartClassicLevel(scene, options.classicLevel,
                                   static_cast<float>(WindowRunner::kTargetFrameTime));
        if (script)
            window.Input().SetScript(std::move(script));
        RunLimits limits;
        limits.frames = options.frames;
        limits.screenshotFrame = options.screenshotFrame;
        limits.screenshot = options.screenshot;
        limits.fixedFrameTime = !options.script.empty();
        const RunResult result = window.Run(limits);
        eng::Log::Info("Ran {} frames of the classic game in a window{}", result.frames,
                       result.quit ? ", until the player quit" : "");
        eng::Json report = eng::Json::object();
        report["mode"] = "classic windowed";
        report["frames"] = result.frames;
        report["quit"] = result.quit;
        report["level"] = scene.control->level;
        // The report is written first, so it is there even when the screenshot failed. The exit
        // code is 0 only if both went well.
        return WriteReport(options.report, report) && !result.screenshotFailed ? 0 : 1;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace vindle::app
