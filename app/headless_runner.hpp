#pragma once
// The headless runner: the real Game scene with no window, on a fixed frame time, from a chosen
// level, driven by a touch script, for a bounded number of frames or until the level is won.
// It reports, as JSON, the game events in the order raised with their frame, the outcome, the
// deaths, the frames the script's interface presses were made at, the coins, where the ball
// and the board ended, and whether the progress was saved
// ("saved": false and "saveError" when it could not be written, even at quit). Tests, benchmarks
// and level checks run it.
//
// Touch script, one instruction per line; '#' starts a comment, blank lines are skipped:
//
//   hold left|right FROM TO     hold that half of the screen from FROM until TO
//   tap left|right AT           touch that half at AT and let go a frame later (a cannon fires
//                               on either half)
//   tap ui PATH AT              press the interface element at PATH (Home/PlayButton) at AT:
//                               the centre of where it is on screen then; an element that
//                               cannot be pressed then (hidden, disabled, blocked) ends the
//                               run with an error naming it
//   tap ui PATH from AT         the same, at the first frame from AT on where it can be pressed
//                               (Home/PlayButton once the start-up has put Home up); the lines
//                               after it wait for it, and the run fails naming it if it never
//                               can be pressed
//   drag FROM TO DX DY          touch the middle of the screen at FROM, move evenly until TO by
//                               DX, DY pixels (y up) and let go there: a slingshot's pull; at
//                               most 600 frames, with a finger of its own
//   FRAME down|move|up|cancel FINGER ...   a raw line of the engine's touch script
//
// FROM, TO and AT are frames counted from 1 (the run's first frame), or seconds of the run with
// an "s" ("1.5s" is frame 91 at 60 frames a second), up to frame kMaxScriptFrame. A half is held by
// its own finger (left 0, right 1), so both can be held at once, but one half cannot be held twice
// at a time.
//
//   # ride up on the right, then steer left
//   hold right 2s 4.5s
//   tap left 5s

#include <memory>
#include <string>
#include <string_view>

#include "app/game_scene.hpp"
#include "app/options.hpp"
#include "app/touch_script.hpp"
#include "engine/core/json.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/net/sntp_client.hpp"
#include "engine/scene/engine.hpp"

namespace vindle::sdk {
struct SdkLaunch;
class StandInPlatform;
}  // namespace vindle::sdk

namespace vindle::app {

inline constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
/// The last frame a touch script can name: about nineteen days at 60 frames a second.
inline constexpr int kMaxScriptFrame = 100'000'000;
/// Frames a run without a bound plays: two minutes.
inline constexpr int kHeadlessDefaultFrames = 7200;

/// Throws std::invalid_argument naming the line for anything it cannot read; without
/// `interfacePresses` (a game with no interface) a "tap ui" line is one of those.
std::unique_ptr<TouchScript> ParseTouchScript(std::string_view script,
                                              float frameTime = kHeadlessFrameTime,
                                              bool interfacePresses = true);

/// Makes what a frame sees of the thread pool's and the stand-in platform's answers depend on
/// the frames played, not on thread timing, so a scripted run plays the same frames every
/// time: before each frame everything asked of them is answered, and while it runs they start
/// nothing new (an answer asked for in a frame comes at the next one).
class FrameFence {
public:
    /// `platform` may be null.
    explicit FrameFence(sdk::StandInPlatform* platform) : platform_(platform) {}
    ~FrameFence() { AfterFrame(); }
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;

    void BeforeFrame();
    void AfterFrame();

private:
    sdk::StandInPlatform* platform_;
    bool held_ = false;
};

struct HeadlessSettings {
    /// Unset (and not endless): the game's own start, splash, start-up, then Home. A level (or
    /// the endless run) starts at once instead.
    std::optional<LevelChoice> level;
    /// The touch script's text.
    std::string script;
    int maxFrames = kHeadlessDefaultFrames;
    /// Stop once the results of a won level are up.
    bool stopWhenComplete = true;
    bool sounds = false;
    std::string playerId = "EDITOR_USER";
    /// Start the games service SDK first, as the game does; its signed-in player then plays.
    bool launchSdk = false;
    /// With launchSdk: the no-op SDK instead of the stand-in platform.
    bool noPlatform = false;
    /// A picture of this frame (from 1), drawn without a window, written to `screenshot` as a
    /// PNG; the run goes on past a win until it is taken.
    std::optional<int> screenshotFrame;
    std::string screenshot;
    /// Keep the hub's events for the report; off, a long measured run holds no growing list.
    bool recordEvents = true;
    /// Play the day's endless run instead of `level`.
    bool endless = false;
    /// The daily clock's time server.
    eng::SntpSettings timeServer;
    /// Describe the interface (interface_dump.hpp) at this frame (from 1), else at the end.
    bool interfaceDump = false;
    std::optional<int> interfaceDumpFrame;
};

struct HeadlessResult {
    /// 0 when the run played; otherwise `error` says why in plain words.
    int exitCode = 0;
    std::string error;
    /// The run's report; on an error only {"error": ...}.
    eng::Json report;
    /// When asked for: what the interface showed, also when the run failed after it started.
    eng::Json interfaceDump;
};

class EventRecorder;
class FrameCapture;

/// One run, frame by frame: its own engine (physics, scripted input, recorded sound), the Game
/// scene on it and the level started. Needs the resource and data folders set.
class HeadlessRun {
public:
    /// Throws GameStartError (the level) or std::invalid_argument (the script), in plain words.
    explicit HeadlessRun(const HeadlessSettings& settings);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    /// Frames played so far; the touch script counts the same way.
    int Frame() const { return frame_; }
    /// One frame of kHeadlessFrameTime. Throws std::runtime_error, naming the line and the
    /// element, when the script's press of an interface element could not be made.
    void Step();
    /// Steps until the bound, or until the results of a won level are up (and the script has
    /// no press left to make) when the settings say so. Throws std::runtime_error when a
    /// waiting press was never made.
    void Play();
    /// What the game does as it closes: writes again what a failed save left unsaved.
    void Quit();
    /// The level has been won.
    bool Completed() const;
    eng::Json Report() const;
    const GameScene& Scene() const { return *scene_; }
    eng::ScriptedInputSource& Touches() { return touches_->Scripted(); }
    /// The interface at the frame the settings chose (once played), else now.
    eng::Json InterfaceDump() const;
    /// Why the interface dump of the chosen frame is missing; empty when it is not.
    std::string InterfaceDumpError() const;
    /// The stand-in platform the run launched; none without one.
    sdk::StandInPlatform* StandIn() const;
    /// Why the picture asked for is not in its file, in plain words; empty when it is or when
    /// none was asked for.
    std::string ScreenshotError() const;

private:
    HeadlessSettings settings_;
    std::unique_ptr<eng::Engine> engine_;
    TouchScript* touches_ = nullptr;
    eng::Json interfaceDump_;
    std::unique_ptr<sdk::SdkLaunch> services_;
    std::unique_ptr<GameScene> scene_;
    std::unique_ptr<EventRecorder> recorder_;
    FrameCapture* capture_ = nullptr;
    int frame_ = 0;
    int completedAt_ = -1;
};

/// HeadlessRun from start to end, its errors as a result.
HeadlessResult RunHeadlessLevel(const HeadlessSettings& settings);

/// The game's headless mode: the options' level, script, frames, report and picture of a frame
/// (one that cannot be written is an error). Also starts the games service SDK as the game does.
/// The error, if any, goes to standard error; the exit code is non-zero then.
int RunHeadless(const Options& options);

}  // namespace vindle::app
