// Finds a touch script that wins a level in the real headless runner, and prints it.
//
// The ball is steered live: a route around the level's trap holes is planned on a grid, then a
// small controller holds one screen half at a time so that the board's tilt rolls the ball along
// the route while the alternating holds lift the board; it stops climbing while a trap lies
// straight above the ball. The holds it makes are written down as a touch script, which is
// replayed in a fresh run and kept only if it wins there too without touching a trap. Every
// controller setting of a fixed list is tried; the winning script with the fewest holds is
// printed, each hold with where the ball was as it began. Play is deterministic, so the output
// is the same on every run.
//
//   level_script_search [--resources DIR] [--frames N] [--trace] LEVEL...
//   level_script_search [--resources DIR] [--frames N] --play SCRIPT LEVEL
//
// LEVEL is a level name (Level_3). --trace prints each decision and each setting's result to
// standard error; --play plays a script instead and prints the ball and the board every frame.
// The exit code is 1 when some level was not won.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/headless_runner.hpp"
#include "core/core_game_controller.hpp"
#include "engine/input/screen.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/routine/main_thread.hpp"
#include "levels/hole_trigger.hpp"
#include "levels/level.hpp"
#include "levels/level_manager.hpp"
#include "play/ball.hpp"
#include "play/platform.hpp"
#include "play/player_controller.hpp"

namespace {

using vindle::app::HeadlessRun;
using vindle::app::HeadlessSettings;

enum class Side { None, Left, Right };

/// A disc the ball's centre must stay out of, so it never even touches a trap.
struct Trap {
    float x, y, clearance;
};

struct Course {
    std::vector<Trap> traps;
    float goalX = 0, goalY = 0;
};

/// Extra room kept around each trap beyond touching distance.
constexpr float kMargin = 0.25f;
/// The ball's centre stays this far from the board's centre (its ends are 5.55 out).
constexpr float kReach = 4.3f;

bool Safe(const Course& course, float x, float y, float extra = 0) {
    return std::none_of(course.traps.begin(), course.traps.end(), [&](const Trap& t) {
        const float c = t.clearance + extra;
        return (x - t.x) * (x - t.x) + (y - t.y) * (y - t.y) < c * c;
    });
}

/// The level's holes as the running scene built them.
std::optional<Course> ReadCourse() {
    const vindle::LevelManager* levels = vindle::LevelManager::Instance();
    const vindle::Ball* ball = vindle::Ball::Instance();
    if (!levels || !levels->CurrentLevel() || !ball || !ball->ballCollider)
        return std::nullopt;
    const float ballRadius = ball->ballCollider->Radius();
    Course course;
    bool goal = false;
    for (const auto& object : levels->CurrentLevel()->LevelObjects()) {
        if (!object)
            continue;
        const auto* hole = object->GetSceneObject().GetComponentInChildren<vindle::HoleTrigger>();
        if (!hole || !hole->holeCollider)
            continue;
        const eng::Vec3 p = hole->GetTransform().Position();
        if (hole->holeType == vindle::HoleType::Target) {
            course.goalX = p.x;
            course.goalY = p.y;
            goal = true;
        } else {
            course.traps.push_back({p.x, p.y, hole->holeCollider->Radius() + ballRadius + kMargin});
        }
    }
    if (!goal)
        return std::nullopt;
    return course;
}

/// A route from the ball's start up to the goal: for each row of the grid, the column to be
/// in. Moving sideways costs more than climbing, and the route keeps the widest gap it can.
class Route {
public:
    static constexpr float kRow = 0.1f;
    static constexpr float kColumn = 0.1f;

    Route(const Course& course, float startX, float startY) : startY_(startY) {
        const int columns = static_cast<int>(std::lround(2 * kReach / kColumn)) + 1;
        const int rows = std::max(1, static_cast<int>(std::ceil((course.goalY - startY) / kRow)));
        auto xOf = [](int c) { return -kReach + static_cast<float>(c) * kColumn; };
        auto column = [&](float x) {
            return std::clamp(static_cast<int>(std::lround((x + kReach) / kColumn)), 0,
                              columns - 1);
        };
        constexpr float kInf = std::numeric_limits<float>::infinity();
        constexpr int kSteer = 1;  // columns per row: one unit sideways per unit of climb
        std::vector<std::vector<float>> cost(rows + 1, std::vector<float>(columns, kInf));
        std::vector<std::vector<int>> from(rows + 1, std::vector<int>(columns, -1));
        cost[0][column(startX)] = 0;
        for (int r = 1; r <= rows; ++r) {
            const float y = std::min(startY + static_cast<float>(r) * kRow, course.goalY);
            for (int c = 0; c < columns; ++c) {
                if (!Safe(course, xOf(c), y))
                    continue;
                // Near a trap costs a little, so the route runs down the middle of gaps.
                const float crowd = Safe(course, xOf(c), y, 0.6f) ? 0.0f : 0.5f;
                for (int p = std::max(0, c - kSteer); p <= std::min(columns - 1, c + kSteer); ++p) {
                    const float step = cost[r - 1][p] + crowd + (p != c ? 2.0f : 0.0f);
                    if (step < cost[r][c]) {
                        cost[r][c] = step;
                        from[r][c] = p;
                    }
                }
            }
        }
        int c = column(course.goalX);
        xs_.assign(rows + 1, 0);
        ok_ = cost[rows][c] < kInf;
        for (int r = rows; r >= 0; --r) {
            xs_[r] = xOf(c);
            if (r > 0 && from[r][c] >= 0)
                c = from[r][c];
        }
        xs_[rows] = course.goalX;
    }

    bool Found() const { return ok_; }

    /// Where the route wants the ball at height y.
    float XAt(float y) const {
        const int r = std::clamp(static_cast<int>(std::lround((y - startY_) / kRow)), 0,
                                 static_cast<int>(xs_.size()) - 1);
        return xs_[r];
    }

private:
    float startY_;
    std::vector<float> xs_;
    bool ok_ = false;
};

/// One way of steering; the search tries several.
struct Settings {
    /// Frames between the moments a hold may start; holds end on any frame.
    int tick;
    /// How far either side of the wanted tilt the board swings while it climbs, in degrees.
    float band;
    /// Ball speed wanted per unit of distance from the route.
    float speedGain;
    /// Tilt (degrees) wanted per unit of speed short of the wanted speed.
    float tiltGain;
    /// Height ahead of the ball at which the route is read.
    float lookAhead;
    /// Height above the ball that must be clear of traps for the board to climb.
    float clearAhead;
};

constexpr float kMaxSpeed = 1.5f;
constexpr float kMaxTilt = 10.0f;

struct Hold {
    Side side;
    int from;
    int to;
};

std::string ScriptOf(const std::vector<Hold>& holds) {
    std::string text;
    for (const Hold& h : holds)
        text += "hold " + std::string(h.side == Side::Left ? "left" : "right") + " " +
                std::to_string(h.from) + " " + std::to_string(h.to) + "\n";
    return text;
}

/// Fresh saves and preferences for every run, so runs cannot leak into each other.
class Sandbox {
public:
    Sandbox() {
        root_ = std::filesystem::temp_directory_path() /
                ("vindle-level-script-search-" + std::to_string(::getpid()));
        Reset();
    }
    ~Sandbox() {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        std::filesystem::remove_all(root_);
    }
    void Reset() {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        eng::Paths::SetPersistentDataPath(root_.string());
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>((root_ / "prefs.json").string()));
        vindle::LevelManager::ResetLevelPackList();
        vindle::CoreGameController::ClearEvents();
        vindle::CoreGameController::OnGamePaused.Clear();
        vindle::CoreGameController::OnGameResumed.Clear();
        vindle::CoreGameController::OnBallLandedOnPlatform.Clear();
        vindle::CoreGameController::OnBallLeftPlatform.Clear();
        vindle::CoreGameController::OnGameModeChanged.Clear();
        vindle::CoreGameController::SetGameMode(vindle::GameMode::Arcade, false);
    }

private:
    std::filesystem::path root_;
};

HeadlessSettings At(const std::string& level, std::string script, int frames) {
    HeadlessSettings settings;
    settings.level = vindle::app::LevelChoice{0, 0, level};
    settings.script = std::move(script);
    settings.maxFrames = frames;
    return settings;
}

/// The report's events other than board contacts, control and mode changes.
std::vector<std::string> Story(const eng::Json& report) {
    std::vector<std::string> story;
    for (const eng::Json& e : report.at("events")) {
        const std::string name = e.at("event").get<std::string>();
        if (name != "OnBallLandedOnPlatform" && name != "OnBallLeftPlatform" &&
            name != "OnPlayerControlChanged" && name != "OnGameModeChanged" &&
            name != "OnPostDataLoad")
            story.push_back(name);
    }
    return story;
}

bool CleanWin(const eng::Json& report) {
    return report.at("outcome") == "complete" && report.at("deaths").empty() &&
           Story(report) == std::vector<std::string>{"OnPostLevelLoaded", "OnLevelRestart",
                                                     "OnLevelReady", "OnBallEnteredHole",
                                                     "OnLevelComplete"};
}

int FrameOf(const eng::Json& report, const char* event) {
    for (const eng::Json& e : report.at("events"))
        if (e.at("event") == event)
            return e.at("frame").get<int>();
    return -1;
}

/// One steered attempt; the holds it made, when it won cleanly.
std::optional<std::vector<Hold>> Steer(const std::string& level, const Settings& s, int frames,
                                       bool trace) {
    HeadlessRun run(At(level, "", frames));
    auto point = [](Side side) {
        const float w = static_cast<float>(eng::Screen::Width());
        const float h = static_cast<float>(eng::Screen::Height());
        return eng::Vec2{side == Side::Left ? w * 0.25f : w * 0.75f, h * 0.5f};
    };
    auto finger = [](Side side) { return side == Side::Left ? 0 : 1; };

    std::vector<Hold> holds;
    Side held = Side::None;
    int heldFrom = 0;
    // Taps at `frame`: the old half lets go first, as consecutive script lines do.
    auto hold = [&](Side side, int frame) {
        if (side == held)
            return;
        if (held != Side::None) {
            run.Touches().Add(frame, eng::InputEvent::FingerUp(finger(held)));
            holds.push_back({held, heldFrom, frame});
        }
        if (side != Side::None)
            run.Touches().Add(frame, eng::InputEvent::FingerDown(finger(side), point(side)));
        held = side;
        heldFrom = frame;
    };

    std::optional<Course> course;
    std::optional<Route> route;
    int readyAt = -1;
    while (run.Frame() < frames && !run.Completed()) {
        run.Step();
        const vindle::PlayerController* player = vindle::PlayerController::Instance();
        const vindle::Ball* ball = vindle::Ball::Instance();
        const vindle::Platform* board = vindle::Platform::Instance();
        if (!player || !ball || !board)
            return std::nullopt;
        const vindle::LevelManager* levels = vindle::LevelManager::Instance();
        if (!levels || levels->LevelProgress.Deaths > 0) {
            if (trace)
                std::fprintf(stderr, "died: %s\n", run.Report().at("deaths").dump().c_str());
            return std::nullopt;
        }
        if (ball->inHole) {
            hold(Side::None, run.Frame() + 1);
            continue;
        }
        if (readyAt < 0) {
            if (!player->CanControl())
                continue;
            readyAt = run.Frame();
            course = ReadCourse();
            if (!course)
                return std::nullopt;
            const eng::Vec3 p = ball->ballTransform->Position();
            route.emplace(*course, p.x, p.y);
            if (!route->Found())
                return std::nullopt;
        }
        const bool onTick = (run.Frame() - readyAt) % s.tick == 0;
        const eng::Vec3 p = ball->ballTransform->Position();
        const eng::Vec2 v = ball->ballRigidbody->Velocity();
        const float vx = v.x;
        const float tilt = board->platformBody->Rotation();
        const float wantX = route->XAt(p.y + s.lookAhead);
        const float wantSpeed = std::clamp(s.speedGain * (wantX - p.x), -kMaxSpeed, kMaxSpeed);
        // Left end up (negative tilt) rolls the ball to the right.
        const float wantTilt = std::clamp(-s.tiltGain * (wantSpeed - vx), -kMaxTilt, kMaxTilt);

        // Climb while the way up is clear: from the ball to the top of its flight, if it is
        // flying, and on by what the next holds lift it, as it drifts. Close under the goal
        // only when lined up.
        constexpr float kGravity = 9.81f;
        const float flight = v.y > 0 ? v.y * v.y / (2 * kGravity) : 0.0f;
        bool climb = true;
        for (float up = 0; up <= flight + s.clearAhead && climb; up += 0.25f)
            for (float t = 0; t <= 0.5f && climb; t += 0.25f)
                climb = Safe(*course, p.x + vx * t, p.y + up);
        if (course->goalY - p.y < 2.5f)
            climb = climb && std::fabs(p.x - course->goalX) < 0.2f && std::fabs(vx) < 0.4f;

        // Holds start on ticks only; they end as soon as the tilt has gone far enough.
        constexpr float kSettle = 1.0f;
        Side next = held;
        if (climb) {
            if (held == Side::None && onTick)
                next = tilt > wantTilt ? Side::Left : Side::Right;
            else if (held == Side::Left && tilt <= wantTilt - s.band)
                next = Side::Right;
            else if (held == Side::Right && tilt >= wantTilt + s.band)
                next = Side::Left;
        } else if (held == Side::None) {
            if (onTick && tilt > wantTilt + kSettle)
                next = Side::Left;
            else if (onTick && tilt < wantTilt - kSettle)
                next = Side::Right;
        } else if ((held == Side::Left && tilt <= wantTilt + kSettle) ||
                   (held == Side::Right && tilt >= wantTilt - kSettle)) {
            next = Side::None;
        }
        if (next == held)
            continue;
        if (trace)
            std::fprintf(
                stderr, "%5d ball %6.2f,%6.2f vx %5.2f want x %5.2f tilt %6.1f want %6.1f %s %s\n",
                run.Frame(), p.x, p.y, vx, wantX, tilt, wantTilt, climb ? "climb" : "steer",
                next == Side::Left    ? "left"
                : next == Side::Right ? "right"
                                      : "-");
        hold(next, run.Frame() + 1);
    }
    hold(Side::None, run.Frame() + 1);
    if (!CleanWin(run.Report())) {
        if (trace)
            std::fprintf(stderr, "no clean win: %s\n", run.Report().dump().c_str());
        return std::nullopt;
    }
    return holds;
}

/// The frame a script wins at in a fresh run, when it wins cleanly.
std::optional<int> WinsAt(Sandbox& sandbox, const std::string& level,
                          const std::vector<Hold>& holds, int frames) {
    sandbox.Reset();
    const vindle::app::HeadlessResult replay =
        vindle::app::RunHeadlessLevel(At(level, ScriptOf(holds), frames));
    if (replay.exitCode != 0 || !CleanWin(replay.report))
        return std::nullopt;
    return FrameOf(replay.report, "OnLevelComplete");
}

/// Drops holds, or joins a hold to the next one of the same half, while the script still wins.
void Simplify(Sandbox& sandbox, const std::string& level, std::vector<Hold>& holds, int frames) {
    for (bool changed = true; changed;) {
        changed = false;
        std::size_t i = 0;
        while (i < holds.size()) {
            std::vector<Hold> without = holds;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
            if (WinsAt(sandbox, level, without, frames)) {
                holds = std::move(without);
                changed = true;
                continue;
            }
            if (i + 1 < holds.size() && holds[i + 1].side == holds[i].side) {
                std::vector<Hold> joined = holds;
                joined[i].to = joined[i + 1].to;
                joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                if (WinsAt(sandbox, level, joined, frames)) {
                    holds = std::move(joined);
                    changed = true;
                    continue;
                }
            }
            ++i;
        }
    }
}

/// The script with where the ball is as each hold starts.
void Print(Sandbox& sandbox, const std::string& level, const std::vector<Hold>& holds, int frames) {
    const std::optional<int> wonAt = WinsAt(sandbox, level, holds, frames);
    sandbox.Reset();
    HeadlessRun run(At(level, ScriptOf(holds), frames));
    std::printf("# %s: %zu holds, won at frame %d\n", level.c_str(), holds.size(),
                wonAt.value_or(-1));
    for (const Hold& h : holds) {
        while (run.Frame() + 1 < h.from)
            run.Step();
        const eng::Vec3 p = vindle::Ball::Instance()->ballTransform->Position();
        std::printf("hold %-5s %4d %4d   # ball at %5.1f, %5.1f\n",
                    h.side == Side::Left ? "left" : "right", h.from, h.to, p.x, p.y);
    }
    std::fflush(stdout);
}

/// Steers with every setting; keeps the winning script with the fewest holds (the earliest
/// setting on a tie), then shortens it.
bool Search(Sandbox& sandbox, const std::string& level, int frames, bool trace) {
    std::vector<Settings> tries;
    for (const int tick : {10, 8, 5, 3})
        for (const float band : {12.0f, 8.0f, 5.0f, 3.0f})
            for (const float clearAhead : {2.5f, 1.5f})
                for (const float speedGain : {0.8f, 1.5f})
                    for (const float tiltGain : {6.0f, 12.0f})
                        for (const float lookAhead : {1.0f, 0.3f})
                            tries.push_back(
                                {tick, band, speedGain, tiltGain, lookAhead, clearAhead});
    std::optional<std::vector<Hold>> best;
    for (const Settings& s : tries) {
        sandbox.Reset();
        std::optional<std::vector<Hold>> holds;
        try {
            holds = Steer(level, s, frames, trace);
        } catch (const std::exception& e) {
            std::cerr << level << ": " << e.what() << "\n";
            return false;
        }
        if (trace)
            std::fprintf(stderr,
                         "tick %d band %.0f clear %.1f speed %.1f tilt %.0f look %.1f: %s\n",
                         s.tick, s.band, s.clearAhead, s.speedGain, s.tiltGain, s.lookAhead,
                         holds ? (std::to_string(holds->size()) + " holds").c_str() : "lost");
        // Kept only when the text alone plays the same win.
        if (holds && (!best || holds->size() < best->size()) &&
            WinsAt(sandbox, level, *holds, frames))
            best = std::move(holds);
    }
    if (!best) {
        std::cerr << level << ": no setting wins\n";
        return false;
    }
    Simplify(sandbox, level, *best, frames);
    Print(sandbox, level, *best, frames);
    return true;
}

/// Plays a script and prints the ball and the board every frame.
bool Play(Sandbox& sandbox, const std::string& level, const std::string& script, int frames) {
    sandbox.Reset();
    HeadlessRun run(At(level, script, frames));
    while (run.Frame() < frames && !run.Completed() && run.Report().at("deaths").empty()) {
        run.Step();
        const vindle::Ball* ball = vindle::Ball::Instance();
        const vindle::Platform* board = vindle::Platform::Instance();
        const eng::Vec3 b = ball->ballTransform->Position();
        const eng::Vec2 v = ball->ballRigidbody->Velocity();
        std::printf("%5d ball %6.2f,%6.2f v %5.2f,%5.2f %s board %6.2f tilt %6.1f\n", run.Frame(),
                    b.x, b.y, v.x, v.y, ball->onPlatform ? "on " : "off",
                    board->platformTransform->Position().y, board->platformBody->Rotation());
    }
    const eng::Json report = run.Report();
    std::printf("%s: %s, deaths %s\n", level.c_str(), report.at("outcome").dump().c_str(),
                report.at("deaths").dump().c_str());
    return CleanWin(report);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Finds a touch script that wins a level headless"};
    std::string resources;
    int frames = 3600;
    bool trace = false;
    std::vector<std::string> levels;
    std::string play;
    app.add_option("--resources", resources, "Resource folder (levels, templates, data)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--frames", frames, "Frames each attempt may take")->check(CLI::PositiveNumber);
    app.add_flag("--trace", trace, "Print every decision to standard error");
    app.add_option("--play", play, "Play this touch script and print every frame instead")
        ->check(CLI::ExistingFile);
    app.add_option("levels", levels, "Level names, such as Level_3")->required();
    CLI11_PARSE(app, argc, argv);

    if (!resources.empty())
        eng::Paths::SetResourceRoot(resources);
    eng::MainThread::SetMainThread();
    Sandbox sandbox;
    bool all = true;
    for (const std::string& level : levels) {
        if (play.empty()) {
            all = Search(sandbox, level, frames, trace) && all;
            continue;
        }
        std::ifstream in(play);
        const std::string script{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
        try {
            all = Play(sandbox, level, script, frames) && all;
        } catch (const std::exception& e) {
            std::cerr << level << ": " << e.what() << "\n";
            all = false;
        }
    }
    return all ? 0 : 1;
}
