// Finds a touch script that wins a level in the real headless runner, and prints it.
//
// The ball is steered live: a route around the level's trap holes is planned on a grid, then a
// small controller holds one screen half at a time so that the board's tilt rolls the ball along
// the route while the alternating holds lift the board; it stops climbing while a trap lies
// straight above the ball. The holds it makes are written down as a touch script, which is
// replayed in a fresh run and kept only if it wins there too without touching a trap. Every
// controller setting of a fixed list is tried; the winning script with the fewest holds is
// printed, each hold with where the ball was as it began. Carriers on the way are waypoints; a
// slingshot holding the ball is pulled straight down (a drag), and a cannon holding it fires
// (a tap) as its barrel points up. Play is deterministic, so the output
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
#include "items/barrier.hpp"
#include "items/bumper.hpp"
#include "items/cannon.hpp"
#include "items/coin.hpp"
#include "items/fan.hpp"
#include "items/jet_pack.hpp"
#include "items/key_lock.hpp"
#include "items/laser.hpp"
#include "items/missile.hpp"
#include "items/peg.hpp"
#include "items/portal.hpp"
#include "items/slingshot.hpp"
#include "items/thorn.hpp"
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

struct Point {
    float x, y;
};

/// The level as the ball meets it now. Traps are planned around; gates (beams on or about to
/// come on, raised pegs) only stop the climb while they lie ahead; waypoints (coins, keys,
/// bumpers that throw the ball on) are visited from the lowest up on the way to the goal.
struct Course {
    std::vector<Trap> traps;
    std::vector<Trap> gates;
    std::vector<Point> waypoints;
    float goalX = 0, goalY = 0;
};

/// Extra room kept around each trap beyond touching distance; beams get more, as they may
/// come on while the ball passes.
constexpr float kMargin = 0.25f;
constexpr float kBeamMargin = 0.45f;
/// The ball's centre stays this far from the board's centre (its ends are 5.55 out).
constexpr float kReach = 4.3f;

bool Clear(const std::vector<Trap>& traps, float x, float y, float extra) {
    return std::none_of(traps.begin(), traps.end(), [&](const Trap& t) {
        const float c = t.clearance + extra;
        return (x - t.x) * (x - t.x) + (y - t.y) * (y - t.y) < c * c;
    });
}

/// Clear of the traps (the plan).
bool Safe(const Course& course, float x, float y, float extra = 0) {
    return Clear(course.traps, x, y, extra);
}

/// Clear of the traps and the gates (the climb).
bool Open(const Course& course, float x, float y) {
    return Clear(course.traps, x, y, 0) && Clear(course.gates, x, y, 0);
}

/// Discs every `step` along a segment.
void Along(std::vector<Trap>& out, eng::Vec3 a, eng::Vec3 b, float clearance, float step = 0.25f) {
    const float length = eng::Distance(a.xy(), b.xy());
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, clearance});
    }
}

/// The level's holes and items as the running scene has them now.
std::optional<Course> ReadCourse() {
    const vindle::LevelManager* levels = vindle::LevelManager::Instance();
    const vindle::Ball* ball = vindle::Ball::Instance();
    if (!levels || !levels->CurrentLevel() || !ball || !ball->ballCollider)
        return std::nullopt;
    const float r = ball->ballCollider->Radius() * ball->GetTransform().LossyScale().x;
    Course course;
    bool goal = false;
    for (const auto& object : levels->CurrentLevel()->LevelObjects()) {
        if (!object || !object->GetSceneObject().ActiveInHierarchy())
            continue;
        eng::SceneObject& o = object->GetSceneObject();
        if (const auto* locked = dynamic_cast<const vindle::LockedTarget*>(object.Get())) {
            const eng::Vec3 p = locked->FirstObject().Position();
            course.goalX = p.x;
            course.goalY = p.y;
            goal = true;
            const vindle::Key* key = locked->key.Get();
            if (key && key->GetSceneObject().ActiveInHierarchy() && key->keyCollider &&
                key->keyCollider->IsEnabled()) {
                const eng::Vec3 k = key->GetTransform().Position();
                course.waypoints.push_back({k.x, k.y});
            }
            continue;
        }
        if (const auto* key = dynamic_cast<const vindle::LevelKey*>(object.Get())) {
            if (key->key && key->key->keyCollider && key->key->keyCollider->IsEnabled()) {
                const eng::Vec3 k = key->GetTransform().Position();
                course.waypoints.push_back({k.x, k.y});
            }
            continue;
        }
        if (const auto* coin = dynamic_cast<const vindle::Coin*>(object.Get())) {
            if (!coin->IsCollected()) {
                const eng::Vec3 c = coin->GetTransform().Position();
                course.waypoints.push_back({c.x, c.y});
            }
            continue;
        }
        if (const auto* bumper = dynamic_cast<const vindle::Bumper*>(object.Get())) {
            // Met from below on the side it throws to, so the throw clears its body.
            const eng::Vec3 b = object->GetTransform().Position();
            const float side = bumper->ForceDirection().x < 0 ? -0.9f : 0.9f;
            course.waypoints.push_back({b.x + side, b.y - 0.8f});
            continue;
        }
        if (const auto* thorn = dynamic_cast<const vindle::Thorn*>(object.Get())) {
            if (thorn->thornCollider && thorn->thornCollider->IsEnabled()) {
                const eng::Vec3 t = thorn->GetTransform().Position();
                const auto* circle =
                    dynamic_cast<const eng::CircleCollider2D*>(thorn->thornCollider.Get());
                course.traps.push_back(
                    {t.x, t.y, (circle ? circle->Radius() : 0.4f) + r + kMargin});
            }
            continue;
        }
        if (const auto* barrier = dynamic_cast<const vindle::Barrier*>(object.Get())) {
            Along(course.traps, barrier->FirstObject().Position(),
                  barrier->SecondObject().Position(), 0.2f + r + kMargin);
            continue;
        }
        if (const auto* peg = dynamic_cast<const vindle::Peg*>(object.Get())) {
            const eng::Vec3 p = peg->GetTransform().Position();
            const float radius = peg->pegCollider ? peg->pegCollider->Radius() : 0.45f;
            if (peg->fixedPegUp)
                course.traps.push_back({p.x, p.y, radius + r + kMargin});
            else if (peg->isEnabled || peg->CastsShadows())
                course.gates.push_back({p.x, p.y, radius + r + kMargin});
            continue;
        }
        if (const auto* laser = dynamic_cast<const vindle::Laser*>(object.Get())) {
            const vindle::LaserBeam* beam = laser->laserBeam.Get();
            const bool on =
                beam && beam->boxCollider && beam->boxCollider->GetSceneObject().ActiveSelf();
            const bool warning = beam && beam->warning && beam->warning->ActiveSelf();
            if (on || warning)
                Along(course.gates, laser->FirstObject().Position(),
                      laser->SecondObject().Position(), 0.15f + r + kBeamMargin);
            continue;
        }
        if (const auto* portal = dynamic_cast<const vindle::Portal*>(object.Get())) {
            // Either open entry below the other carries the ball up.
            const vindle::PortalEntry* a = portal->sourcePortal.Get();
            const vindle::PortalEntry* b = portal->destPortal.Get();
            if (a && b && a->portalCollider && a->portalCollider->IsEnabled()) {
                const eng::Vec3 low =
                    a->GetTransform().Position().y < b->GetTransform().Position().y
                        ? a->GetTransform().Position()
                        : b->GetTransform().Position();
                course.waypoints.push_back({low.x, low.y});
            }
            continue;
        }
        if (const auto* fan = dynamic_cast<const vindle::Fan*>(object.Get())) {
            if (!fan->IsActive) {
                const eng::Vec3 f = fan->FirstObject().Position();
                course.waypoints.push_back({f.x, f.y + 0.5f});
            }
            continue;
        }
        if (dynamic_cast<const vindle::JetPack*>(object.Get()) ||
            dynamic_cast<const vindle::Slingshot*>(object.Get()) ||
            dynamic_cast<const vindle::Cannon*>(object.Get())) {
            const eng::Collider2D* own = object->Collider();
            if (own && own->IsEnabled()) {
                const eng::Vec3 c = object->GetTransform().Position();
                course.waypoints.push_back({c.x, c.y});
            }
            continue;
        }
        if (const auto* missile = dynamic_cast<const vindle::Missile*>(object.Get())) {
            // Once it is armed its lane is no place to climb through.
            if (missile->triggerCollider && !missile->triggerCollider->IsEnabled()) {
                const float y = ball->ballTransform->Position().y;
                Along(course.gates, {missile->xPosition, y - 12, 0},
                      {missile->xPosition, y + 12, 0}, 0.3f + r + kMargin, 0.5f);
            }
            continue;
        }
        const auto* hole = o.GetComponentInChildren<vindle::HoleTrigger>();
        if (!hole || !hole->holeCollider)
            continue;
        const eng::Vec3 p = hole->GetTransform().Position();
        if (hole->holeType == vindle::HoleType::Target) {
            course.goalX = p.x;
            course.goalY = p.y;
            goal = true;
        } else {
            course.traps.push_back({p.x, p.y, hole->holeCollider->Radius() + r + kMargin});
        }
    }
    if (!goal)
        return std::nullopt;
    std::sort(course.waypoints.begin(), course.waypoints.end(),
              [](const Point& a, const Point& b) { return a.y < b.y; });
    return course;
}

/// A route from the ball up through the waypoints above it to the goal: for each row of the
/// grid, the column to be in. Moving sideways costs more than climbing, and the route keeps the
/// widest gap it can. A waypoint that cannot be reached from the one before is left out.
class Route {
public:
    static constexpr float kRow = 0.1f;
    static constexpr float kColumn = 0.1f;

    Route(const Course& course, float startX, float startY) : startY_(startY) {
        int fromRow = 0;
        int fromColumn = Column(startX);
        std::vector<Point> stops;
        for (const Point& w : course.waypoints)
            if (w.y > startY + 0.5f && w.y < course.goalY - 0.5f)
                stops.push_back(w);
        stops.push_back({course.goalX, course.goalY});
        xs_.assign(1, XOf(fromColumn));
        for (std::size_t i = 0; i < stops.size(); ++i) {
            const bool last = i + 1 == stops.size();
            const int toRow =
                std::max(fromRow + 1, static_cast<int>(std::ceil((stops[i].y - startY) / kRow)));
            const int toColumn = Column(stops[i].x);
            std::vector<float> segment;
            if (!Plan(course, fromRow, fromColumn, toRow, toColumn, segment)) {
                if (last)
                    return;
                continue;
            }
            xs_.insert(xs_.end(), segment.begin(), segment.end());
            fromRow = toRow;
            fromColumn = toColumn;
            if (!last)
                ++visited_;
        }
        xs_.back() = course.goalX;
        ok_ = true;
    }

    bool Found() const { return ok_; }
    int Visited() const { return visited_; }

    /// Where the route wants the ball at height y.
    float XAt(float y) const {
        const int r = std::clamp(static_cast<int>(std::lround((y - startY_) / kRow)), 0,
                                 static_cast<int>(xs_.size()) - 1);
        return xs_[r];
    }

private:
    static int Columns() { return static_cast<int>(std::lround(2 * kReach / kColumn)) + 1; }
    static float XOf(int c) { return -kReach + static_cast<float>(c) * kColumn; }
    static int Column(float x) {
        return std::clamp(static_cast<int>(std::lround((x + kReach) / kColumn)), 0, Columns() - 1);
    }

    /// Rows fromRow+1 .. toRow, ending in toColumn; their x values onto `out`.
    bool Plan(const Course& course, int fromRow, int fromColumn, int toRow, int toColumn,
              std::vector<float>& out) const {
        const int columns = Columns();
        const int rows = toRow - fromRow;
        constexpr float kInf = std::numeric_limits<float>::infinity();
        constexpr int kSteer = 1;  // columns per row: one unit sideways per unit of climb
        std::vector<std::vector<float>> cost(rows + 1, std::vector<float>(columns, kInf));
        std::vector<std::vector<int>> from(rows + 1, std::vector<int>(columns, -1));
        cost[0][fromColumn] = 0;
        for (int r = 1; r <= rows; ++r) {
            const float y = startY_ + static_cast<float>(fromRow + r) * kRow;
            for (int c = 0; c < columns; ++c) {
                // The waypoint itself may lie near a trap (a risky coin).
                const bool atStop = r == rows && c == toColumn;
                if (!atStop && !Safe(course, XOf(c), y))
                    continue;
                // Near a trap costs a little, so the route runs down the middle of gaps.
                const float crowd = Safe(course, XOf(c), y, 0.6f) ? 0.0f : 0.5f;
                // Heading for the stop's column early leaves the ball time to roll there.
                const float away = 0.02f * static_cast<float>(std::abs(c - toColumn));
                for (int p = std::max(0, c - kSteer); p <= std::min(columns - 1, c + kSteer); ++p) {
                    const float step = cost[r - 1][p] + crowd + away + (p != c ? 2.0f : 0.0f);
                    if (step < cost[r][c]) {
                        cost[r][c] = step;
                        from[r][c] = p;
                    }
                }
            }
        }
        if (!(cost[rows][toColumn] < kInf))
            return false;
        std::vector<int> cs(rows + 1);
        int c = toColumn;
        for (int r = rows; r >= 0; --r) {
            cs[r] = c;
            if (r > 0)
                c = from[r][c];
        }
        for (int r = 1; r <= rows; ++r)
            out.push_back(XOf(cs[r]));
        return true;
    }

    float startY_;
    std::vector<float> xs_;
    bool ok_ = false;
    int visited_ = 0;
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
    /// How far off the route the ball may be and still climb.
    float stray = 0.6f;
};

constexpr float kMaxSpeed = 1.5f;
constexpr float kMaxTilt = 10.0f;

/// A hold of a half, or a carrier's own input: a slingshot's pull or a cannon's tap.
struct Hold {
    enum class Kind { Hold, Drag, Tap };
    Side side;
    int from;
    int to;
    Kind kind = Kind::Hold;
    eng::Vec2 pull;
};

/// A slingshot's pull: straight down, far enough for its strongest throw.
constexpr eng::Vec2 kPull{0, -560};
constexpr int kDragFrames = 12;
/// A cannon fires once its barrel is this close to straight up.
constexpr float kAimTolerance = 2.0f;

std::string LineOf(const Hold& h) {
    switch (h.kind) {
        case Hold::Kind::Drag:
            return "drag " + std::to_string(h.from) + " " + std::to_string(h.to) + " " +
                   std::to_string(static_cast<int>(h.pull.x)) + " " +
                   std::to_string(static_cast<int>(h.pull.y));
        case Hold::Kind::Tap:
            return "tap right " + std::to_string(h.from);
        case Hold::Kind::Hold:
            break;
    }
    return "hold " + std::string(h.side == Side::Left ? "left" : "right") + " " +
           std::to_string(h.from) + " " + std::to_string(h.to);
}

std::string ScriptOf(const std::vector<Hold>& holds) {
    std::string text;
    for (const Hold& h : holds)
        text += LineOf(h) + "\n";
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
            holds.push_back({held, heldFrom, frame, Hold::Kind::Hold, {}});
        }
        if (side != Side::None)
            run.Touches().Add(frame, eng::InputEvent::FingerDown(finger(side), point(side)));
        held = side;
        heldFrom = frame;
    };

    std::optional<Course> course;
    std::optional<Route> route;
    std::size_t plannedWaypoints = 0;
    int plannedAt = 0;
    constexpr int kReplanFrames = 20;
    int readyAt = -1;
    // No new pull or tap before this frame: the last one is still being played.
    int busyUntil = 0;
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
        }
        // Carried or thrown (a cutter, a bumper): hands off until control comes back, but for
        // the pull a slingshot waits for and the tap a cannon waits for.
        if (!player->CanControl()) {
            hold(Side::None, run.Frame() + 1);
            const int next = run.Frame() + 1;
            const vindle::IBallControlOverride* carrier = ball->CurrentOverride();
            if (next <= busyUntil) {
            } else if (const auto* sling = dynamic_cast<const vindle::Slingshot*>(carrier);
                       sling && sling->isDragging && !sling->dragStarted) {
                const eng::Vec2 middle{static_cast<float>(eng::Screen::Width()) * 0.5f,
                                       static_cast<float>(eng::Screen::Height()) * 0.5f};
                run.Touches().Add(next, eng::InputEvent::FingerDown(3, middle));
                for (int f = 1; f < kDragFrames; ++f)
                    run.Touches().Add(
                        next + f, eng::InputEvent::FingerMove(
                                      3, middle + kPull * (static_cast<float>(f) / kDragFrames)));
                run.Touches().Add(next + kDragFrames, eng::InputEvent::FingerUp(3, middle + kPull));
                holds.push_back({Side::None, next, next + kDragFrames, Hold::Kind::Drag, kPull});
                busyUntil = next + kDragFrames + 30;
            } else if (const auto* cannon = dynamic_cast<const vindle::Cannon*>(carrier);
                       cannon && cannon->IsListeningForFire() && cannon->cannonTransform &&
                       std::fabs(eng::DeltaAngle(0, cannon->cannonTransform->EulerAngles().z)) <
                           kAimTolerance) {
                run.Touches().Add(next, eng::InputEvent::FingerDown(1, point(Side::Right)));
                run.Touches().Add(next + 1, eng::InputEvent::FingerUp(1));
                holds.push_back({Side::None, next, next + 1, Hold::Kind::Tap, {}});
                busyUntil = next + 30;
            }
            continue;
        }
        course = ReadCourse();
        if (!course)
            return std::nullopt;
        const eng::Vec3 here = ball->ballTransform->Position();
        // Planned again when a waypoint has gone and every so often, for what moves.
        if (!route || course->waypoints.size() != plannedWaypoints ||
            run.Frame() - plannedAt >= kReplanFrames) {
            Route fresh(*course, here.x, here.y);
            if (fresh.Found()) {
                route.emplace(std::move(fresh));
                plannedWaypoints = course->waypoints.size();
                plannedAt = run.Frame();
            } else if (!route) {
                return std::nullopt;
            }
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
                climb = Open(*course, p.x + vx * t, p.y + up);
        if (course->goalY - p.y < 2.5f)
            climb = climb && std::fabs(p.x - course->goalX) < 0.2f && std::fabs(vx) < 0.4f;
        // Far off the route (a coin to the side), it rolls there before it climbs on.
        climb = climb && std::fabs(route->XAt(p.y + 0.5f) - p.x) < s.stray;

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

struct Win {
    int frame = -1;
    int coins = 0;
};

/// When and with how many coins a script wins in a fresh run, when it wins cleanly.
std::optional<Win> WinsAt(Sandbox& sandbox, const std::string& level,
                          const std::vector<Hold>& holds, int frames) {
    sandbox.Reset();
    const vindle::app::HeadlessResult replay =
        vindle::app::RunHeadlessLevel(At(level, ScriptOf(holds), frames));
    if (replay.exitCode != 0 || !CleanWin(replay.report))
        return std::nullopt;
    return Win{FrameOf(replay.report, "OnLevelComplete"),
               replay.report.at("coins").at("level").get<int>()};
}

/// Drops holds, or joins a hold to the next one of the same half, while the script still wins
/// with as many coins.
void Simplify(Sandbox& sandbox, const std::string& level, std::vector<Hold>& holds, int frames) {
    const int coins = WinsAt(sandbox, level, holds, frames).value_or(Win{}).coins;
    auto wins = [&](const std::vector<Hold>& h) {
        const std::optional<Win> w = WinsAt(sandbox, level, h, frames);
        return w && w->coins >= coins;
    };
    for (bool changed = true; changed;) {
        changed = false;
        std::size_t i = 0;
        while (i < holds.size()) {
            // A pull or a tap is what the carrier waits for; only holds are left out.
            if (holds[i].kind != Hold::Kind::Hold) {
                ++i;
                continue;
            }
            std::vector<Hold> without = holds;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
            if (wins(without)) {
                holds = std::move(without);
                changed = true;
                continue;
            }
            if (i + 1 < holds.size() && holds[i + 1].kind == Hold::Kind::Hold &&
                holds[i + 1].side == holds[i].side) {
                std::vector<Hold> joined = holds;
                joined[i].to = joined[i + 1].to;
                joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                if (wins(joined)) {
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
    const Win won = WinsAt(sandbox, level, holds, frames).value_or(Win{});
    sandbox.Reset();
    HeadlessRun run(At(level, ScriptOf(holds), frames));
    std::printf("# %s: %zu holds, won at frame %d with %d coins\n", level.c_str(), holds.size(),
                won.frame, won.coins);
    for (const Hold& h : holds) {
        while (run.Frame() + 1 < h.from)
            run.Step();
        const eng::Vec3 p = vindle::Ball::Instance()->ballTransform->Position();
        if (h.kind == Hold::Kind::Hold)
            std::printf("hold %-5s %4d %4d   # ball at %5.1f, %5.1f\n",
                        h.side == Side::Left ? "left" : "right", h.from, h.to, p.x, p.y);
        else
            std::printf("%s   # ball at %5.1f, %5.1f\n", LineOf(h).c_str(), p.x, p.y);
    }
    std::fflush(stdout);
}

/// Steers with every setting; keeps the winning script with the most coins, then the fewest
/// holds (the earliest setting on a tie), then shortens it.
bool Search(Sandbox& sandbox, const std::string& level, int frames, bool trace) {
    std::vector<Settings> tries;
    for (const int tick : {10, 8, 5, 3})
        for (const float band : {12.0f, 8.0f, 5.0f, 3.0f})
            for (const float clearAhead : {2.5f, 1.5f})
                for (const float speedGain : {0.8f, 1.5f})
                    for (const float tiltGain : {6.0f, 12.0f})
                        for (const float lookAhead : {1.0f, 0.3f, 2.0f})
                            for (const float stray : {0.6f, 1.0f})
                                tries.push_back({tick, band, speedGain, tiltGain, lookAhead,
                                                 clearAhead, stray});
    std::optional<std::vector<Hold>> best;
    int bestCoins = -1;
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
        if (!holds)
            continue;
        const std::optional<Win> win = WinsAt(sandbox, level, *holds, frames);
        if (win &&
            (win->coins > bestCoins || (win->coins == bestCoins && holds->size() < best->size()))) {
            bestCoins = win->coins;
            best = std::move(holds);
        }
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
