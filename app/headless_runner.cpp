/*
 * Plays the game with no window at a fixed frame length and turns what happened into a JSON report
 * and an exit code. RunHeadless maps the options to settings, RunHeadlessLevel builds a
 * HeadlessRun, and its constructor parses the touch script, makes the engine and either starts a
 * level or the endless run or leaves the scene to the start-up. Play then calls Step until the
 * frame limit or the end of a won level, while EventRecorder stamps the hub's events with the
 * shared frame counter. Quit has to come before Report, so that the report shows the outcome of
 * the last attempt to save. Problems in the script, the scene or the run travel as exceptions and
 * become a Failure result with exit code 2.
 */
#include "app/headless_runner.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/frame_capture.hpp"
#include "app/game_scene.hpp"
#include "app/interface_dump.hpp"
#include "app/start_up.hpp"
#include "core/core_game_controller.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/files.hpp"
#include "engine/routine/thread_pool.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/event.hpp"
#include "engine/ui/ui_system.hpp"
#include "levels/chunk_manager.hpp"
#include "levels/level_manager.hpp"
#include "menus/menu_manager.hpp"
#include "persistence/local_save.hpp"
#include "persistence/vindle_player_model.hpp"
#include "play/ball.hpp"
#include "play/camera_controller.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"
#include "progression/coin_hud.hpp"
#include "sdk/platform/sdk_launch.hpp"

namespace vindle::app {

namespace {

// --- touch script -------------------------------------------------------------------------------

constexpr int kLeftFinger = 0;
constexpr int kRightFinger = 1;
/// A drag has a finger of its own, so a half may be held meanwhile.
constexpr int kDragFinger = 3;
/// A drag moves its finger every frame; longer ones would only make the script huge.
constexpr int kMaxDragFrames = 600;
// Bound on each axis of a drag, in pixels and in both directions; ParsePixels refuses anything
// beyond it.
constexpr float kMaxPull = 10000;

// Splits on any white space, so tabs, repeated blanks and a trailing carriage return vanish. A
// blank line gives an empty list, which the parser takes as nothing to do.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Being noreturn, it lets functions such as FingerOf end on a call to it without returning a
// value.
[[noreturn]] void Fail(int lineNumber, const std::string& why) {
    throw std::invalid_argument("touch script line " + std::to_string(lineNumber) + ": " + why);
}

/// A frame ("90", from 1) or seconds of the run ("1.5s").
int ParseMoment(const std::string& word, float frameTime, int lineNumber) {
    const bool seconds = !word.empty() && word.back() == 's';
    // The number without its suffix. A lone "s" leaves it empty, which the checks below refuse.
    const std::string_view number(word.data(), word.size() - (seconds ? 1 : 0));
    const auto tooLate = [&] {
        Fail(lineNumber, "'" + word + "' is past the last frame a script can name (" +
                             std::to_string(kMaxScriptFrame) + ")");
    };
    if (seconds) {
        float value = 0;
        // from_chars ignores the locale and stops at the first character it cannot use, so end
        // must be compared with the end of the word: "1.5x" would otherwise pass as 1.5. It also
        // accepts "inf" and "nan", hence the finite check.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || ec != std::errc{} || end != number.data() + number.size() ||
            !(value >= 0) || !std::isfinite(value))
            Fail(lineNumber, "'" + word + "' is not a time (seconds such as 1.5s)");
        // Time zero is frame 1. With a frame time of 1/60, "1.5s" rounds to 90 frames and gives
        // frame 91, while "0s" gives frame 1.
        const double frames = std::round(static_cast<double>(value) / frameTime);
        // Compared while still a double, because converting a value too large for int is
        // undefined. A result strictly below the limit leaves room for the 1 added next.
        if (!(frames < kMaxScriptFrame))
            tooLate();
        return 1 + static_cast<int>(frames);
    }
    int frame = 0;
    // On overflow from_chars still moves end past all the digits, so a huge number counts as
    // digits and is reported as too late, not as malformed.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), frame);
    const bool digits = !number.empty() && end == number.data() + number.size();
    if (digits &&
        (ec == std::errc::result_out_of_range || (ec == std::errc{} && frame > kMaxScriptFrame)))
        tooLate();
    if (!digits || ec != std::errc{} || frame < 1)
        Fail(lineNumber, "'" + word + "' is not a frame (from 1) or a time (such as 1.5s)");
    return frame;
}

/// A drag's pull along one axis, in pixels.
float ParsePixels(const std::string& word, int lineNumber) {
    float value = 0;
    // The whole word has to be one number. A minus sign is accepted, since a pull may go either
    // way, but a leading plus is not.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc{} || end != word.data() + word.size() ||
        !std::isfinite(value) || std::fabs(value) > kMaxPull)
        Fail(lineNumber, "'" + word + "' is not a pull in pixels (at most " +
                             std::to_string(static_cast<int>(kMaxPull)) + " either way)");
    return value;
}

int FingerOf(const std::string& side, int lineNumber) {
    if (side == "left")
        return kLeftFinger;
    if (side == "right")
        return kRightFinger;
    Fail(lineNumber, "'" + side + "' is not a side (left or right)");
}

// A half is touched at its centre: on a screen 1000 wide and 600 high, left is (250, 300), right
// is (750, 300) and a drag starts at (500, 300). The size is read while the script is parsed, so
// the points do not follow a later resize.
eng::Vec2 PointOf(int finger) {
    const float w = static_cast<float>(eng::Screen::Width());
    const float h = static_cast<float>(eng::Screen::Height());
    if (finger == kDragFinger)
        return {w * 0.5f, h * 0.5f};
    return {finger == kLeftFinger ? w * 0.25f : w * 0.75f, h * 0.5f};
}

// One finger's press: down in frame `from`, up in frame `to`. The parser keeps `to` greater than
// `from`, and `line` is the script line that an error message names.
struct Hold {
    int finger;
    int from;
    int to;
    int line;
    /// A drag's pull in pixels, from the middle of the screen; none for a hold.
    std::optional<eng::Vec2> pull;
};

/// One half cannot be held twice at a time. Sorted by half and start, a hold overlaps an
/// earlier one exactly when it starts before the latest end so far.
void CheckHoldsApart(const std::vector<Hold>& holds) {
    // Sorts pointers and leaves `holds` in script order, the order in which the events are made
    // from it later.
    std::vector<const Hold*> sorted;
    sorted.reserve(holds.size());
    for (const Hold& hold : holds)
        sorted.push_back(&hold);
    // The script line breaks ties, so two holds with the same finger and start give the same error
    // message on every run.
    std::sort(sorted.begin(), sorted.end(), [](const Hold* a, const Hold* b) {
        return std::tie(a->finger, a->from, a->line) < std::tie(b->finger, b->from, b->line);
    });
    const Hold* latest = nullptr;  // of the current half, the hold that ends last
    for (const Hold* hold : sorted) {
        // The end frame is free again: after a hold from 10 to 20, another may start at 20, but
        // one starting at 19 is refused.
        if (latest && latest->finger == hold->finger && hold->from < latest->to) {
            // The error belongs to whichever instruction comes later in the script, even if it
            // starts earlier in time, and the message points back to the other one.
            const auto [first, second] = std::minmax(latest->line, hold->line);
            Fail(second, (hold->finger == TouchScript::kInterfaceFinger
                              ? "the interface is already pressed then (line "
                              : "this half is already held then (line ") +
                             std::to_string(first) + ")");
        }
        if (!latest || latest->finger != hold->finger || hold->to > latest->to)
            latest = hold;
    }
}

// --- the run ------------------------------------------------------------------------------------

eng::Json Position(eng::Vec3 p) {
    return eng::Json{{"x", p.x}, {"y", p.y}};
}

// The names are part of the report's format. A value outside the listed ones becomes "?" and does
// not stop the report.
const char* DeathSourceName(BallDeathSource source) {
    switch (source) {
        case BallDeathSource::Laser:
            return "Laser";
        case BallDeathSource::Obstacle:
            return "Obstacle";
        case BallDeathSource::Hole:
            return "Hole";
        case BallDeathSource::Fall:
            return "Fall";
        case BallDeathSource::PlatformOutOfBounds:
            return "PlatformOutOfBounds";
    }
    return "?";
}

// The name stays empty while no level is built or the level has no data; pack and index are
// reported either way.
eng::Json LevelJson(const LevelManager& levels) {
    eng::Json level = eng::Json::object();
    const Level* current = levels.CurrentLevel();
    level["name"] = current && current->Data() ? current->Data()->Name() : "";
    level["pack"] = LevelManager::CurrentLevelPack();
    level["index"] = levels.currentLevelIndex;
    return level;
}

// The text is copied into the report before it is moved into `error`; the other order would leave
// the report with a moved-from string.
HeadlessResult Failure(std::string why) {
    HeadlessResult result;
    result.exitCode = 2;
    result.report = eng::Json{{"error", why}};
    result.error = std::move(why);
    return result;
}

}  // namespace

/// Writes every game event of the hub with its frame. Events are kept as plain entries in
/// room made up front and turned into JSON only for the report, so recording allocates nothing
/// while the game plays and an allocation check sees the game's own.
class EventRecorder {
public:
    // Keeps a reference to the caller's counter, so each entry gets the frame current when its
    // event is raised. The counter must outlive the recorder, and the recorder must stay at its
    // address because the handlers capture `this`.
    EventRecorder(const int& frame) : frame_(frame) {
        constexpr std::size_t kRoom = 4096;
        // Room for 4096 events and 256 deaths. A longer run still records everything, but then the
        // vectors grow and allocate during play.
        events_.reserve(kRoom);
        deaths_.reserve(kRoom / 16);
        using C = CoreGameController;
        Join(C::OnPostLevelLoaded, "OnPostLevelLoaded");
        Join(C::OnLevelReady, "OnLevelReady");
        subscriptions_.push_back(C::OnPlayerControlChanged.Add([this](bool canControl) {
            Note("OnPlayerControlChanged", Extra::Flag, canControl ? 1 : 0);
        }));
        Join(C::OnLevelRestart, "OnLevelRestart");
        // The event carries no cause, so it is read from the player as the event is raised. With
        // no player instance the death is booked as Obstacle. The separate list is filled even
        // when keepEvents is off.
        subscriptions_.push_back(C::OnBallDestroyed.Add([this] {
            const PlayerController* player = PlayerController::Instance();
            const BallDeathSource source =
                player ? player->LastDeathSource() : BallDeathSource::Obstacle;
            Note("OnBallDestroyed", Extra::Source, static_cast<int>(source));
            deaths_.push_back({frame_, source});
        }));
        Join(C::OnLevelFailed, "OnLevelFailed");
        // Sets the flag that Step looks at after each frame; like the deaths, it does not depend
        // on keepEvents.
        subscriptions_.push_back(C::OnLevelComplete.Add([this](Level*) {
            Note("OnLevelComplete");
            completed_ = true;
        }));
        Join(C::OnLevelQuit, "OnLevelQuit");
        Join(C::OnBallEnteredHole, "OnBallEnteredHole");
        Join(C::OnBallHitObstacle, "OnBallHitObstacle");
        Join(C::OnBoosterUsed, "OnBoosterUsed");
        Join(C::OnPostDataLoad, "OnPostDataLoad");
        Join(C::OnCoinCollected, "OnCoinCollected");
        Join(C::OnGamePaused, "OnGamePaused");
        Join(C::OnGameResumed, "OnGameResumed");
        Join(C::OnBallLandedOnPlatform, "OnBallLandedOnPlatform");
        Join(C::OnBallLeftPlatform, "OnBallLeftPlatform");
        subscriptions_.push_back(C::OnGameModeChanged.Add([this](GameMode mode) {
            Note("OnGameModeChanged", Extra::Number, static_cast<int>(mode));
        }));
    }

    /// [{"frame": 12, "event": "OnLevelReady"}, {"frame": 40, "event": "OnBallDestroyed",
    /// "source": "Laser"}, ...]
    eng::Json Events() const {
        eng::Json events = eng::Json::array();
        for (const Entry& entry : events_) {
            // The reference to the new element is used only within this pass, before the next
            // append could move the array's elements.
            eng::Json& event =
                events.emplace_back(eng::Json{{"frame", entry.frame}, {"event", entry.name}});
            switch (entry.extra) {
                case Extra::None:
                    break;
                case Extra::Flag:
                    // Stored as 0 or 1 in the entry and written as a JSON boolean, so a change of
                    // player control reads "value": true or false.
                    event["value"] = entry.value != 0;
                    break;
                case Extra::Number:
                    event["value"] = entry.value;
                    break;
                case Extra::Source:
                    event["source"] = DeathSourceName(static_cast<BallDeathSource>(entry.value));
                    break;
            }
        }
        return events;
    }
    eng::Json Deaths() const {
        eng::Json deaths = eng::Json::array();
        for (const Death& death : deaths_)
            deaths.push_back({{"frame", death.frame}, {"source", DeathSourceName(death.source)}});
        return deaths;
    }
    bool Completed() const { return completed_; }

    // When false, Note drops its entries and Events returns an empty array, while deaths and
    // completion are still tracked.
    bool keepEvents = true;

private:
    /// What an event carries besides its name.
    enum class Extra : std::uint8_t { None, Flag, Number, Source };
    // Only the pointer to the name is kept, so it must be a string literal or something else that
    // outlives the recorder.
    struct Entry {
        int frame;
        const char* name;
        Extra extra;
        int value;
    };
    struct Death {
        int frame;
        BallDeathSource source;
    };

    // Records only that the event was raised and ignores its arguments; events whose arguments
    // matter have their own handlers in the constructor.
    template <class... Args>
    void Join(eng::Event<Args...>& event, const char* name) {
        subscriptions_.push_back(event.Add([this, name](Args...) { Note(name); }));
    }

    void Note(const char* name, Extra extra = Extra::None, int value = 0) {
        if (keepEvents)
            events_.push_back({frame_, name, extra, value});
    }

    const int& frame_;
    // Held as long as the recorder, since the handlers write into its members.
    std::vector<eng::Subscription> subscriptions_;
    std::vector<Entry> events_;
    std::vector<Death> deaths_;
    bool completed_ = false;
};

// Works in two passes: the first reads each line into holds, interface presses or raw engine
// lines, and the second, once overlaps are ruled out, turns the holds into finger events. The
// first bad line throws std::invalid_argument, so no half-read script is returned.
std::unique_ptr<TouchScript> ParseTouchScript(std::string_view script, float frameTime,
                                              bool interfacePresses) {
    std::vector<Hold> holds;
    std::vector<TouchScript::InterfacePress> presses;
    std::string raw;
    int lineNumber = 0;
    std::size_t start = 0;
    // The test includes the size itself, so an empty script or a final newline gives one last
    // empty line. For "a\nb", of size 3, start goes 0, 2, 4 and the loop ends.
    while (start <= script.size()) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Everything from a hash on is dropped, in the engine's own lines too, so a comment may
        // follow an instruction.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        if (verb == "hold") {
            if (words.size() != 4)
                Fail(lineNumber, "expected: hold left|right FROM TO");
            // Braces evaluate their elements from left to right, so with several bad words the
            // first one is reported. The same order matters for the drag below.
            Hold hold{FingerOf(words[1], lineNumber), ParseMoment(words[2], frameTime, lineNumber),
                      ParseMoment(words[3], frameTime, lineNumber), lineNumber, std::nullopt};
            if (hold.to <= hold.from)
                Fail(lineNumber, "the hold ends before it starts");
            holds.push_back(hold);
        } else if (verb == "tap" && words.size() > 1 && words[1] == "ui") {
            // Five words with "from" before the moment make a waiting press, for which the moment
            // is the earliest frame; four words make a press at exactly that frame.
            const bool waits = words.size() == 5 && words[3] == "from";
            if (words.size() != 4 && !waits)
                Fail(lineNumber,
                     "expected: tap ui PATH AT or tap ui PATH from AT (such as tap ui "
                     "Home/PlayButton 2s)");
            if (!interfacePresses)
                Fail(lineNumber, "this game has no interface elements to press");
            const int at = ParseMoment(words[waits ? 4 : 3], frameTime, lineNumber);
            // A waiting press's frame is known only as it plays; the script keeps it apart then.
            if (!waits)
                holds.push_back(
                    {TouchScript::kInterfaceFinger, at, at + 1, lineNumber, std::nullopt});
            // Waiting or not, each press goes to TouchScript, which needs the element's place at
            // the time of the press. The hold added above for a fixed one serves only the overlap
            // check.
            presses.push_back({at, words[2], lineNumber, waits});
        } else if (verb == "tap") {
            if (words.size() != 3)
                Fail(lineNumber, "expected: tap left|right AT");
            const int at = ParseMoment(words[2], frameTime, lineNumber);
            // A tap is a hold of one frame: at frame 30 the finger goes down in 30 and up in 31.
            holds.push_back({FingerOf(words[1], lineNumber), at, at + 1, lineNumber, std::nullopt});
        } else if (verb == "drag") {
            if (words.size() != 5)
                Fail(lineNumber, "expected: drag FROM TO DX DY");
            Hold drag{
                kDragFinger, ParseMoment(words[1], frameTime, lineNumber),
                ParseMoment(words[2], frameTime, lineNumber), lineNumber,
                eng::Vec2{ParsePixels(words[3], lineNumber), ParsePixels(words[4], lineNumber)}};
            if (drag.to <= drag.from)
                Fail(lineNumber, "the drag ends before it starts");
            // Each frame between start and end adds a move event, so the length decides how many
            // events one line creates.
            if (drag.to - drag.from > kMaxDragFrames)
                Fail(lineNumber,
                     "a drag lasts at most " + std::to_string(kMaxDragFrames) + " frames");
            holds.push_back(drag);
        } else if (std::isdigit(static_cast<unsigned char>(verb[0]))) {
            // The engine's own line; it is checked, and numbered, as one script below.
            try {
                // Built only to have the line parsed; the object is thrown away, and its error is
                // raised again with this script's line number.
                eng::ScriptedInputSource check{line};
            } catch (const std::invalid_argument& e) {
                Fail(lineNumber, e.what());
            }
            raw.append(line).append("\n");
        } else {
            Fail(lineNumber,
                 "unknown instruction '" + verb + "' (hold, tap, drag or a frame number)");
        }
    }
    // Done before any event is made, and on all holds together, because lines need not be in time
    // order.
    CheckHoldsApart(holds);
    std::vector<eng::ScriptedInputSource::TimedEvent> events;
    // Enough for the down and up of each hold; the moves of a drag may make the vector grow.
    events.reserve(holds.size() * 2);
    for (const Hold& hold : holds) {
        if (hold.finger == TouchScript::kInterfaceFinger)
            continue;  // pressed where the element is when its frame comes
        if (!hold.pull) {
            events.push_back(
                {hold.from, eng::InputEvent::FingerDown(hold.finger, PointOf(hold.finger))});
            events.push_back({hold.to, eng::InputEvent::FingerUp(hold.finger)});
            continue;
        }
        // From the middle of the screen, moving evenly to the pull's end, let go there.
        const eng::Vec2 middle = PointOf(hold.finger);
        events.push_back({hold.from, eng::InputEvent::FingerDown(hold.finger, middle)});
        const int frames = hold.to - hold.from;
        // The moves lie strictly between down and up. A drag from 10 to 14 with a pull of 100
        // moves to 25, 50 and 75 in frames 11, 12 and 13, and the release in 14 is at the full
        // 100.
        for (int f = hold.from + 1; f < hold.to; ++f)
            events.push_back(
                {f, eng::InputEvent::FingerMove(
                        hold.finger, middle + *hold.pull * (static_cast<float>(f - hold.from) /
                                                            static_cast<float>(frames)))});
        events.push_back({hold.to, eng::InputEvent::FingerUp(hold.finger, middle + *hold.pull)});
    }
    // The presses are moved away here, so `presses` must not be read after this.
    auto source = std::make_unique<TouchScript>(std::move(presses));
    source->Scripted().Add(events);
    if (!raw.empty())
        source->Scripted().AddScript(raw);
    return source;
}

// The order of the steps matters: script, engine and its systems, SDK, scene, touches, recorder,
// level. An exception at any step leaves no run, and RunHeadlessLevel turns it into a Failure.
HeadlessRun::HeadlessRun(const HeadlessSettings& settings) : settings_(settings) {
    auto touches = ParseTouchScript(settings.script);
    // A plain pointer for reading errors and presses later. Ownership passes to the input system
    // further down, so it is valid only while that keeps the source.
    touches_ = touches.get();

    eng::Haptics::SetBackend(nullptr);
    engine_ = std::make_unique<eng::Engine>();
    engine_->AddSystem<eng::PhysicsWorld>();
    eng::InputSystem& input = engine_->AddSystem<eng::InputSystem>();
    engine_->AddSystem<eng::UiSystem>();
    engine_->AddSystem<eng::AudioSystem>();

    GameSceneSettings sceneSettings;
    sceneSettings.sounds = settings.sounds;
    sceneSettings.playerId = settings.playerId;
    sceneSettings.timeServer = settings.timeServer;
    // As the game starts: the SDK before the first scene; its signed-in player plays.
    if (settings.launchSdk) {
        auto platformSettings =
            sdk::StandInPlatformSettings::Load(sdk::DefaultStandInSettingsPath());
        if (settings.noPlatform)
            platformSettings.enabled = false;
        services_ = std::make_unique<sdk::SdkLaunch>(sdk::LaunchSdk(std::move(platformSettings)));
        // The platform's player wins over the settings' one; with no player signed in, the id from
        // the settings stays.
        if (services_->platform)
            sceneSettings.playerId =
                services_->platform->CurrentPlayerId().value_or(settings.playerId);
    }
    sceneSettings.inEditor = !services_ || !services_->platform;
    // The game's own start: splash, start-up, Home.
    const bool startUp = !settings.level && !settings.endless;
    if (startUp) {
        // Allocated before the start-up begins, so that the callback has a place to copy the scene
        // to. Until the callback runs its pointers are null and there is no recorder, which is why
        // Step and Report test for one.
        scene_ = std::make_unique<GameScene>();
        StartFromSplash(sceneSettings, [this](const GameScene& scene) {
            *scene_ = scene;
            // The hub empties its events as it wakes: listen from here on.
            recorder_ = std::make_unique<EventRecorder>(frame_);
            recorder_->keepEvents = settings_.recordEvents;
        });
    } else {
        scene_ = std::make_unique<GameScene>(LoadGameScene(sceneSettings));
        // Runs outside Step, so it leaves frame_ alone, and it comes before the touches are
        // installed, so it uses up no frame of the script.
        RunSceneStartFrame(kHeadlessFrameTime);
    }
    // The script, the report and the picture count the level's frames, from 1.
    input.SetSource(std::move(touches));
    if (settings.screenshotFrame && !settings.screenshot.empty())
        capture_ =
            &engine_->AddSystem<FrameCapture>(*settings.screenshotFrame, settings.screenshot);
    if (startUp)
        return;
    // Joined before the level starts, so that events raised while it is being started are recorded
    // too.
    recorder_ = std::make_unique<EventRecorder>(frame_);
    recorder_->keepEvents = settings.recordEvents;
    if (settings.endless)
        StartEndlessRun(*scene_);
    else
        StartLevel(*scene_, *settings.level);
}

HeadlessRun::~HeadlessRun() {
    // The recorder listens to the hub's events and the scene struct holds plain pointers to the
    // scene's objects, so both go before the engine that runs them.
    recorder_.reset();
    scene_.reset();
    // The SDK goes before the engine it was launched on.
    services_.reset();
    engine_.reset();
}

// Makes a frame independent of how fast background threads run: work from earlier frames is
// finished first, then pool and platform are held while the frame plays. It begins by letting go
// of an earlier hold, since waiting for held work to finish could block.
void FrameFence::BeforeFrame() {
    AfterFrame();
    eng::ThreadPool::WaitUntilIdle();
    if (platform_) {
        platform_->WaitUntilIdle();
        // What the platform's answers handed to the pool.
        eng::ThreadPool::WaitUntilIdle();
        platform_->Hold(true);
    }
    eng::ThreadPool::Hold(true);
    held_ = true;
}

// Does nothing unless a hold is in place, so it may be called repeatedly, as BeforeFrame does at
// its start.
void FrameFence::AfterFrame() {
    if (!held_)
        return;
    held_ = false;
    eng::ThreadPool::Hold(false);
    if (platform_)
        platform_->Hold(false);
}

void HeadlessRun::Step() {
    {
        // The inner block limits the fence to the frame itself; the checks after it run once the
        // fence is gone.
        FrameFence fence(StandIn());
        fence.BeforeFrame();
        // Counted up before the frame runs, so events raised during the first one carry frame 1.
        ++frame_;
        engine_->Frame(kHeadlessFrameTime);
    }
    // Keeps the first frame at which the win was seen; a negative value means not won yet.
    if (completedAt_ < 0 && recorder_ && recorder_->Completed())
        completedAt_ = frame_;
    // An unset dump frame compares unequal to every frame, so without one no dump is taken here
    // and InterfaceDump describes the last frame instead.
    if (settings_.interfaceDump && settings_.interfaceDumpFrame == frame_)
        interfaceDump_ = DescribeInterface(frame_);
    // Thrown after the dump is taken, so a dump due in the failing frame is kept.
    if (!touches_->Error().empty())
        throw std::runtime_error(touches_->Error());
}

eng::Json HeadlessRun::InterfaceDump() const {
    return interfaceDump_.is_null() ? DescribeInterface(frame_) : interfaceDump_;
}

// Empty unless a dump of a particular frame was asked for and the run ended before reaching it.
// InterfaceDump would then describe a different frame, so the caller reports a failure.
std::string HeadlessRun::InterfaceDumpError() const {
    if (!settings_.interfaceDump || !settings_.interfaceDumpFrame || !interfaceDump_.is_null())
        return {};
    return "no interface dump of frame " + std::to_string(*settings_.interfaceDumpFrame) +
           ": the run ended at frame " + std::to_string(frame_);
}

// Null when the SDK was not launched or was launched without a platform; the fence then holds only
// the thread pool.
sdk::StandInPlatform* HeadlessRun::StandIn() const {
    return services_ ? services_->platform.get() : nullptr;
}

std::string HeadlessRun::ScreenshotError() const {
    return capture_ ? capture_->Error() : std::string();
}

// The returned reason is dropped because Report reads the save error from LocalSave itself.
void HeadlessRun::Quit() {
    (void)SaveBeforeQuit();
}

bool HeadlessRun::Completed() const {
    return recorder_ && recorder_->Completed();
}

// Ends at the frame limit or, when asked to stop on completion, after the win. It throws when the
// script reports an error, be it during a frame or at the end.
void HeadlessRun::Play() {
    // Once the level is won, the success sequence ends by putting the results up; should that
    // never come, the run still ends a few seconds later.
    constexpr int kResultsGrace = 600;
    while (frame_ < settings_.maxFrames) {
        Step();
        const bool dumpPending =
            settings_.interfaceDumpFrame && interfaceDump_.is_null() && settings_.interfaceDump;
        // The script's presses of the results' buttons come after the win.
        if (!settings_.stopWhenComplete || completedAt_ < 0 || (capture_ && capture_->Pending()) ||
            dumpPending || touches_->PressesLeft())
            continue;
        const MenuManager* menus = MenuManager::Instance();
        // A level won at frame 1200 ends the run as soon as the results menu is up, and at frame
        // 1800 if it never appears.
        if ((menus && menus->currentMenuState == MenuState::LevelComplete) ||
            frame_ - completedAt_ >= kResultsGrace)
            break;
    }
    // Tells the script that no more frames come, which may set an error; Step's own check has
    // already run, so the error is tested again here.
    touches_->RunEnded(frame_);
    if (!touches_->Error().empty())
        throw std::runtime_error(touches_->Error());
}

// Can be called at any point of a run: singletons and their data are tested before use, and what
// is absent is given as an empty or zero value or left out.
eng::Json HeadlessRun::Report() const {
    eng::Json report = eng::Json::object();
    const LevelManager* levels = LevelManager::Instance();
    report["level"] = levels ? LevelJson(*levels) : eng::Json::object();
    report["frameTime"] = kHeadlessFrameTime;
    report["frames"] = frame_;
    report["outcome"] = Completed() ? "complete" : "unfinished";
    report["events"] = recorder_ ? recorder_->Events() : eng::Json::array();
    report["deaths"] = recorder_ ? recorder_->Deaths() : eng::Json::array();
    // Where the script's interface presses landed: a waiting one's frame is known only here.
    eng::Json presses = eng::Json::array();
    for (const TouchScript::MadePress& press : touches_->Made())
        presses.push_back({{"line", press.line}, {"frame", press.frame}});
    report["presses"] = presses;
    if (levels) {
        const CurrentLevelProgress& progress = levels->LevelProgress;
        report["progress"] = {{"Deaths", progress.Deaths},
                              {"CoinsCollected", progress.CoinsCollected},
                              {"BoostersUsed", progress.BoostersUsed},
                              {"TutorialComplete", progress.TutorialComplete}};
    }
    // The instance alone is not enough, because the scene has a ChunkManager in arcade play as
    // well; the mode decides whether this section is written.
    if (const ChunkManager* chunks = ChunkManager::Instance();
        chunks && CoreGameController::CurrentMode() == GameMode::Endless) {
        eng::Json endless = eng::Json::object();
        endless["seed"] = chunks->seed;
        endless["chunksCrossed"] = chunks->totalChunksCrossed;
        endless["score"] = levels ? levels->currentScore : 0.0f;
        const auto* record = VindlePlayerModel::Instance();
        endless["dailyHighscore"] =
            record && record->Data() ? record->Data()->dailyHighscore : 0.0f;
        report["endless"] = endless;
    }
    eng::Json coins = eng::Json::object();
    coins["level"] = CoinHUD::Instance() ? CoinHUD::Instance()->levelCoins : 0;
    coins["levelMax"] = levels ? levels->maxCoins : 0;
    const auto* model = VindlePlayerModel::Instance();
    coins["total"] = model && model->Data() ? model->Data()->coins : 0;
    report["coins"] = coins;
    // Without a LocalSave there is no error text, and the run counts as saved.
    const LocalSave* local = LocalSave::Instance();
    const std::string saveError = local ? local->SaveError() : std::string();
    report["saved"] = saveError.empty();
    if (!saveError.empty())
        report["saveError"] = saveError;
    // Ball and board appear only when they exist with a transform, so a reader of the report must
    // allow for missing keys.
    if (const Ball* ball = Ball::Instance(); ball && ball->ballTransform)
        report["ball"] = Position(ball->ballTransform->Position());
    if (const Platform* board = Platform::Instance(); board && board->platformTransform) {
        eng::Json b = Position(board->platformTransform->Position());
        if (board->platformBody)
            b["angle"] = board->platformBody->Rotation();
        report["board"] = b;
    }
    return report;
}

// Building and playing have separate try blocks because a run that was never built has no
// interface to describe, while one that failed in play still does.
HeadlessResult RunHeadlessLevel(const HeadlessSettings& settings) {
    std::unique_ptr<HeadlessRun> run;
    try {
        run = std::make_unique<HeadlessRun>(settings);
    } catch (const std::exception& e) {
        return Failure(e.what());
    }
    HeadlessResult result;
    try {
        run->Play();
        run->Quit();
        // A missing screenshot or dump makes the whole run a failure, and the report then holds
        // only the error. If both are missing, the screenshot's error is the one given.
        if (std::string why = run->ScreenshotError(); !why.empty())
            result = Failure(std::move(why));
        else if (std::string missing = run->InterfaceDumpError(); !missing.empty())
            result = Failure(std::move(missing));
        else
            result.report = run->Report();
    } catch (const std::exception& e) {
        result = Failure(e.what());
    }
    // Also after a failed press: what was on screen is what explains it.
    if (settings.interfaceDump)
        result.interfaceDump = run->InterfaceDump();
    return result;
}

// Returns 0 for a run that finished, won or not, and a nonzero code when the run failed or a
// requested file could not be written.
int RunHeadless(const Options& options) {
    HeadlessSettings settings;
    settings.level = options.level;
    // Without the option the limit keeps the default of HeadlessSettings.
    if (options.frames)
        settings.maxFrames = *options.frames;
    settings.launchSdk = true;
    settings.noPlatform = options.noPlatform;
    settings.screenshotFrame = options.screenshotFrame;
    settings.screenshot = options.screenshot;
    settings.endless = options.endless;
    settings.timeServer = TimeServerSettings(options);
    settings.interfaceDump = !options.uiDump.empty();
    settings.interfaceDumpFrame = options.uiDumpFrame;
    HeadlessResult result;
    if (!options.script.empty()) {
        const auto text = eng::Files::ReadAllText(options.script);
        if (text)
            settings.script = *text;
        else
            result = Failure("cannot read the touch script: " + text.Error());
    }
    // Skipped when the script could not be read. The code below still runs, so the report file
    // then holds that error.
    if (result.exitCode == 0)
        result = RunHeadlessLevel(settings);

    if (!options.report.empty()) {
        // Written for failed runs too, with the error as its content.
        const eng::IoStatus written =
            eng::Files::WriteAllTextAtomic(options.report, eng::DumpJson(result.report, 2) + "\n");
        if (!written) {
            std::cerr << "vindle: cannot write the report: " << written.Error() << "\n";
            // The run's own failure code takes precedence over 2, the code for the unwritten
            // report. Leaving here also skips the interface dump.
            return result.exitCode ? result.exitCode : 2;
        }
    }
    // The dump is null when the run could not be built, and then no file is written.
    if (!options.uiDump.empty() && !result.interfaceDump.is_null()) {
        const eng::IoStatus written = WriteInterfaceDump(options.uiDump, result.interfaceDump);
        if (!written) {
            std::cerr << "vindle: cannot write the interface dump: " << written.Error() << "\n";
            // After a failed run it falls through, so the run's own error is still printed and its
            // code returned.
            if (result.exitCode == 0)
                return 2;
        }
    }
    if (result.exitCode != 0) {
        std::cerr << "vindle: " << result.error << "\n";
        return result.exitCode;
    }
    // Reading these fields without a default relies on exit code 0, which here means that Report
    // filled them in.
    eng::Log::Info("Ran {} frames headless: {}", result.report["frames"].get<int>(),
                   result.report["outcome"].get<std::string>());
    // An unsaved record is only a warning and leaves the exit code at 0; scripts that care must
    // read "saved" in the report.
    if (!result.report.value("saved", true))
        std::cerr << "vindle: warning: the progress of this run could not be saved: "
                  << result.report.value("saveError", std::string()) << "\n";
    return 0;
}

}  // namespace vindle::app
