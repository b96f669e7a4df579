// One fixed physics step of a level-shaped world through the engine, next to the same world
// built in raw Box2D and stepped alone: the board welded to its two ends, its centre on a
// vertical slide and walls at its sides, tilted back and forth by forces on the ends so that the
// ball rolls along it through a row of triggers; 100 static triggers and 100 static solids up a
// tall level; the ball's ray down to the board each step. Prints both, their ratio, and the heap
// allocations of the engine's step in steady state (counted through operator new; Box2D's own
// pools take memory with malloc and are filled during the warm-up).
//
//   ./build/bench/physics_bench                     both benchmarks and the ratio
//   ./build/bench/physics_bench --steps engine|raw N
//       N steps after the warm-up, no timing: run under callgrind with
//       --toggle-collect='*MeasuredSteps*' to count the instructions of N steps
//       (bench/compare --callgrind does)

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

// Fifty steps make a second, so the 200 warm-up steps are four seconds of play.
constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 200;
// The game's solver settings (PhysicsSettings' defaults).
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kGravity = -9.81f;

constexpr float kLength = 11.1f;
constexpr float kThickness = 0.3f;
// Half of kLength, so the end bodies sit exactly at the tips of the plank.
constexpr float kEndOffset = 5.55f;
constexpr float kEndRadius = 0.15f;
constexpr float kEndMass = 0.25f;
constexpr eng::Vec2 kWallSize{0.2f, 1.5f};
// Puts the wall's inner face flush with the plank's tip: the centre is at 5.65, less half the
// wall's width, 0.1, gives 5.55.
constexpr float kWallX = (kLength + 0.2f) * 0.5f;
// Stands the wall on the plank: the centre is at 0.9, less half its height, 0.75, gives 0.15, the
// plank's top.
constexpr float kWallY = (kThickness + 1.5f) * 0.5f;
constexpr float kBallRadius = 0.45f;
constexpr float kCollectRadius = 0.6f;
constexpr float kBallDrag = 0.05f;
constexpr float kAngularDrag = 0.05f;
// Long enough to pass through the board from a resting ball, whose centre is 0.45 above the
// plank's top.
constexpr float kRayLength = 1.0f;
constexpr int kGrid = 10;  // 10 x 10 triggers and 10 x 10 solids
constexpr float kFriction = 0.4f;

struct Layout {
    // The first row lies along the board at the ball's height: the ball rolls through it.
    static eng::Vec2 Trigger(int i) {
        // Row 0 runs from x -4.5 to 4.5 at y 0.6. Higher rows are three units apart: trigger 23 is
        // in row 2, column 3, so it lies at x -1.5, y 10.
        const int row = i / kGrid;
        const float y = row == 0 ? 0.6f : 4.0f + 3.0f * static_cast<float>(row);
        return {-4.5f + static_cast<float>(i % kGrid), y};
    }
    static eng::Vec2 Solid(int i) {
        // Rows at y 5.5, 8.5 and so on fall midway between the trigger rows at 7, 10 and up, so
        // solids and triggers don't overlap. The lowest row is also well above the walls, which
        // end at 1.65 on a level board.
        return {-4.5f + static_cast<float>(i % kGrid), 5.5f + 3.0f * static_cast<float>(i / kGrid)};
    }
    // Resting height on a level board: half the plank's thickness, 0.15, plus the ball's radius,
    // 0.45.
    static constexpr eng::Vec2 kBall{1.0f, 0.6f};
};

// The same pushes in both worlds, from the board's pose: the ends hold up the ball's weight and
// the board's height, and tilt it one way, then the other, every four seconds.
struct Pushes {
    // Upward forces on the two end bodies; a negative value pushes down.
    float left = 0, right = 0;
};
// A spring and damper on the height and another on the angle. Angles must be in radians. On a
// level, resting board at step 0 the lift is 9.81 and the tilt term 200 * 0.1 = 20, so left gets
// 4.905 - 20 = -15.095 and right 24.905, which turns the board counter-clockwise. The tilt term
// cancels in the sum, so tilting does not change the total lift.
Pushes PushesFor(int step, float y, float vy, float angle, float angularVelocity) {
    // The sign flips after 200 steps: steps 0 to 199 aim for 0.1 radians, steps 200 to 399 for
    // -0.1.
    const float target = (step / 200) % 2 == 0 ? 0.1f : -0.1f;
    const float tilt = 200.0f * (target - angle) - 40.0f * angularVelocity;
    const float lift = -kGravity - 20.0f * y - 10.0f * vy;
    return {0.5f * lift - tilt, 0.5f * lift + tilt};
}

// Sits on the ball and counts the contact callbacks that reach it. The raw scene installs no
// contact listener, so delivering these callbacks is part of the engine's extra cost in the ratio.
class ContactCounter : public eng::Component {
public:
    long enters = 0, stays = 0, exits = 0, collisions = 0;
    void OnTriggerEnter2D(eng::Collider2D&) override { ++enters; }
    void OnTriggerStay2D(eng::Collider2D&) override { ++stays; }
    void OnTriggerExit2D(eng::Collider2D&) override { ++exits; }
    void OnCollisionEnter2D(const eng::Collision2D&) override { ++collisions; }
};

// --- the engine -------------------------------------------------------------------------------

struct EngineScene {
    // Must stay declared before world, whose initialiser calls AddSystem on it; members are
    // initialised in declaration order. Both are ready before the constructor body creates any
    // object.
    eng::Engine engine;
    eng::PhysicsWorld& world = engine.AddSystem<eng::PhysicsWorld>();
    eng::Rigidbody2D* board = nullptr;
    eng::Rigidbody2D* left = nullptr;
    eng::Rigidbody2D* right = nullptr;
    eng::Rigidbody2D* ball = nullptr;
    ContactCounter* counter = nullptr;
    // A fixed buffer reused by the ray of each step, so the results need no new storage.
    std::array<eng::RaycastHit2D, 8> hits{};
    // Counts from construction, warm-up included, so the tilt has the same phase in both scenes:
    // after 200 warm-up steps the measured ones begin with the target at -0.1.
    int step = 0;
    long rayHits = 0;

    EngineScene() {
        using C = eng::RigidbodyConstraints2D;
        world.SetIterations(kVelocityIterations, kPositionIterations);
        eng::SceneObject& boardObject = eng::CreateObject("Board");
        board = &boardObject.AddComponent<eng::Rigidbody2D>();
        // With gravity off for the board and its ends, the ball's weight is the one load the
        // pushes must carry.
        board->SetGravityScale(0);
        // Leaves the board free to move vertically and to turn; the raw scene gets the same
        // freedom from a wheel joint.
        board->SetConstraints(C::FreezePositionX);
        boardObject.AddComponent<eng::BoxCollider2D>().SetSize({kLength, kThickness});
        for (float side : {-1.0f, 1.0f}) {
            // The walls get a collider but no Rigidbody2D of their own; the raw scene likewise
            // puts its wall shapes on the board's body.
            eng::SceneObject& wall = eng::CreateObject("Wall", &boardObject.GetTransform());
            wall.GetTransform().SetLocalPosition({side * kWallX, kWallY, 0});
            wall.AddComponent<eng::BoxCollider2D>().SetSize(kWallSize);
        }
        // Makes one end body as a child of the board and returns its Rigidbody2D, which Step
        // pushes and a joint below connects.
        auto end = [&](float x) {
            eng::SceneObject& object = eng::CreateObject("End", &boardObject.GetTransform());
            object.GetTransform().SetLocalPosition({x, 0, 0});
            auto& body = object.AddComponent<eng::Rigidbody2D>();
            body.SetMass(kEndMass);
            body.SetGravityScale(0);
            object.AddComponent<eng::CircleCollider2D>().SetRadius(kEndRadius);
            return &body;
        };
        left = end(-kEndOffset);
        right = end(kEndOffset);
        auto& jl = boardObject.AddComponent<eng::FixedJoint2D>();
        jl.SetConnectedBody(left);
        // The anchor is in the left end's own space: from x -5.55, an offset of +5.55 is the
        // board's centre. The right end mirrors it, so both joints meet at the same point.
        jl.SetConnectedAnchor({kEndOffset, 0});
        auto& jr = boardObject.AddComponent<eng::FixedJoint2D>();
        jr.SetConnectedBody(right);
        jr.SetConnectedAnchor({-kEndOffset, 0});

        eng::SceneObject& ballObject = eng::CreateObject("Ball");
        ballObject.GetTransform().SetPosition({Layout::kBall.x, Layout::kBall.y, 0});
        ball = &ballObject.AddComponent<eng::Rigidbody2D>();
        ball->SetDrag(kBallDrag);
        ballObject.AddComponent<eng::CircleCollider2D>().SetRadius(kBallRadius);
        // A trigger circle wider than the ball (0.6 against 0.45) that follows it as a child, so
        // it overlaps the row of triggers as the ball rolls through.
        eng::SceneObject& area = eng::CreateObject("CollectArea", &ballObject.GetTransform());
        auto& areaCollider = area.AddComponent<eng::CircleCollider2D>();
        areaCollider.SetRadius(kCollectRadius);
        areaCollider.SetIsTrigger(true);
        counter = &ballObject.AddComponent<ContactCounter>();

        for (int i = 0; i < kGrid * kGrid; ++i) {
            eng::SceneObject& trigger = eng::CreateObject("Trigger");
            trigger.GetTransform().SetPosition({Layout::Trigger(i).x, Layout::Trigger(i).y, 0});
            auto& c = trigger.AddComponent<eng::CircleCollider2D>();
            c.SetRadius(0.3f);
            c.SetIsTrigger(true);
            eng::SceneObject& solid = eng::CreateObject("Solid");
            solid.GetTransform().SetPosition({Layout::Solid(i).x, Layout::Solid(i).y, 0});
            solid.AddComponent<eng::BoxCollider2D>().SetSize({0.5f, 0.5f});
        }
    }

    // The forces go in before the fixed step so that this step uses them, and the ray starts from
    // where the ball is after it. The engine gives angles in degrees, hence the conversion to the
    // radians PushesFor expects.
    void Step() {
        const Pushes push =
            PushesFor(step++, board->Position().y, board->Velocity().y,
                      board->Rotation() * eng::kDeg2Rad, board->AngularVelocity() * eng::kDeg2Rad);
        left->AddForce({0, push.left});
        right->AddForce({0, push.right});
        world.FixedStep(kStep);
        rayHits +=
            eng::Physics2D::RaycastAll(ball->Position(), eng::Vec2::Down(), kRayLength, hits);
    }
};

// --- raw Box2D --------------------------------------------------------------------------------

struct RawScene {
    b2World world{b2Vec2(0, kGravity)};
    b2Body* board = nullptr;
    b2Body* left = nullptr;
    b2Body* right = nullptr;
    b2Body* ball = nullptr;
    int step = 0;
    long rayHits = 0;

    struct Ray final : b2RayCastCallback {
        // Starts at zero because Step makes a new Ray for each cast.
        int count = 0;
        float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override {
            ++count;
            // Returning 1 keeps the ray at full length, so the cast goes on and counts the other
            // fixtures it crosses instead of narrowing to the nearest.
            return 1.0f;
        }
    };

    b2Body* Body(b2BodyType type, eng::Vec2 at) {
        b2BodyDef def;
        def.type = type;
        def.position = {at.x, at.y};
        return world.CreateBody(&def);
    }
    // The density must not be zero for a dynamic body, since SetMass scales the mass that the
    // fixtures give it. CreateFixture clones the shape, so callers can reuse one shape object for
    // many bodies.
    static void Solid(b2Body* body, const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1;
        def.friction = kFriction;
        body->CreateFixture(&def);
    }
    static void Sensor(b2Body* body, const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        // Zero density keeps the collect area from adding to the ball's mass or rotational
        // inertia.
        def.density = 0;
        def.friction = kFriction;
        def.isSensor = true;
        body->CreateFixture(&def);
    }
    // Scales the inertia with the mass, so the body turns as if its density were uniformly
    // changed. The board's shapes have an area of 3.33 + 2 * 0.3 = 3.93, so at mass 1 the scale is
    // about 0.254. Call it after the last solid fixture: adding one with density makes Box2D
    // recompute the mass from the fixtures.
    static void SetMass(b2Body* b, float mass) {
        b2MassData md;
        b->GetMassData(&md);
        const float scale = mass / md.mass;
        md.I *= scale;
        md.mass = mass;
        b->SetMassData(&md);
    }

    RawScene() {
        // A sleeping body would be left out of the solver and make some steps cheaper than others.
        world.SetAllowSleeping(false);
        // Has no fixtures; it is just the fixed side of the slide joint.
        b2Body* ground = Body(b2_staticBody, {0, 0});
        b2PolygonShape plank;
        // SetAsBox takes half extents, whereas SetSize in the engine scene takes full ones.
        plank.SetAsBox(kLength * 0.5f, kThickness * 0.5f);
        b2PolygonShape wall;
        b2CircleShape end;
        end.m_radius = kEndRadius;

        board = Body(b2_dynamicBody, {0, 0});
        board->SetGravityScale(0);
        // Box2D's own default is zero, so the damping is set by hand on each dynamic body in this
        // scene.
        board->SetAngularDamping(kAngularDrag);
        Solid(board, plank);
        for (float side : {-1.0f, 1.0f}) {
            wall.SetAsBox(kWallSize.x * 0.5f, kWallSize.y * 0.5f, {side * kWallX, kWallY}, 0);
            Solid(board, wall);
        }
        SetMass(board, 1.0f);
        left = Body(b2_dynamicBody, {-kEndOffset, 0});
        right = Body(b2_dynamicBody, {kEndOffset, 0});
        for (b2Body* b : {left, right}) {
            b->SetGravityScale(0);
            b->SetAngularDamping(kAngularDrag);
            Solid(b, end);
            SetMass(b, kEndMass);
        }
        b2WheelJointDef slide;
        // The vertical axis holds the anchor on its line and leaves rotation free. The anchor is
        // the centre of mass, which the walls lift above the plank's middle: 0.6 / 3.93 * 0.9 is
        // about 0.137.
        slide.Initialize(ground, board, board->GetWorldCenter(), {0, 1});
        // No stiffness or damping means no spring along the axis, so height is governed by the
        // pushes alone.
        slide.stiffness = 0;
        slide.damping = 0;
        world.CreateJoint(&slide);
        for (auto [other, anchor] : {std::pair{left, kEndOffset}, std::pair{right, -kEndOffset}}) {
            b2WeldJointDef weld;
            weld.bodyA = board;
            weld.bodyB = other;
            // The anchor on the board keeps its default of zero, so each weld joins at the board's
            // origin: -5.55 + 5.55 for the left end, 5.55 - 5.55 for the right.
            weld.localAnchorB = {anchor, 0};
            // Zero stiffness makes the weld's angle rigid rather than springy.
            weld.stiffness = 0;
            weld.damping = 0;
            world.CreateJoint(&weld);
        }

        ball = Body(b2_dynamicBody, Layout::kBall);
        ball->SetLinearDamping(kBallDrag);
        ball->SetAngularDamping(kAngularDrag);
        b2CircleShape ballShape;
        ballShape.m_radius = kBallRadius;
        Solid(ball, ballShape);
        b2CircleShape area;
        area.m_radius = kCollectRadius;
        Sensor(ball, area);
        // Comes after both fixtures so that the mass of 1 is the final one.
        SetMass(ball, 1.0f);

        b2CircleShape trigger;
        trigger.m_radius = 0.3f;
        b2PolygonShape solid;
        solid.SetAsBox(0.25f, 0.25f);
        // Gives each trigger and solid its own static body, with the same positions and sizes as
        // in the engine scene.
        for (int i = 0; i < kGrid * kGrid; ++i) {
            Sensor(Body(b2_staticBody, Layout::Trigger(i)), trigger);
            Solid(Body(b2_staticBody, Layout::Solid(i)), solid);
        }
    }

    // Keeps the order of the engine scene's step: pushes from the current pose, the world step,
    // then the ray from the ball's new position. Box2D's angles are already in radians.
    void Step() {
        const Pushes push = PushesFor(step++, board->GetPosition().y, board->GetLinearVelocity().y,
                                      board->GetAngle(), board->GetAngularVelocity());
        left->ApplyForceToCenter({0, push.left}, true);
        right->ApplyForceToCenter({0, push.right}, true);
        world.Step(kStep, kVelocityIterations, kPositionIterations);
        Ray ray;
        const b2Vec2 from = ball->GetPosition();
        world.RayCast(&ray, from, from + b2Vec2(0, -kRayLength));
        rayHits += ray.count;
    }
};

// The steps measured under callgrind: one function, so that its instructions can be collected
// alone.
template <class Scene>
[[gnu::noinline]] void MeasuredSteps(Scene& scene, int steps) {
    // Works for either scene because both offer Step; the loop holds nothing else that would add
    // to the count.
    for (int i = 0; i < steps; ++i)
        scene.Step();
}

std::map<std::string, double> g_timeNs;  // best per step, by benchmark
// Stays at -1 until BM_EngineStep has run; each repetition overwrites it, so the last one is
// printed.
double g_engineAllocationsPerStep = -1;

// The library may call this several times, to find an iteration count and for the repetitions, so
// each call builds and warms up its own scene.
void BM_EngineStep(benchmark::State& state) {
    EngineScene scene;
    for (int i = 0; i < kWarmUpSteps; ++i)  // settle, and let every buffer reach its size
        scene.Step();
    // Created after the warm-up, so building the scene and growing its buffers stay out of the
    // count.
    vindle::test::AllocationCounter allocations;
    for (auto _ : state)
        scene.Step();
    // Worked out before the counters are filled, since adding entries to that map can allocate.
    const double perStep =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = perStep;
    // This total and the ray hits run from construction, so they include the warm-up steps.
    state.counters["trigger_stays"] = static_cast<double>(scene.counter->stays);
    state.counters["ray_hits"] = static_cast<double>(scene.rayHits);
    g_engineAllocationsPerStep = perStep;
}
BENCHMARK(BM_EngineStep)->Repetitions(5);

void BM_RawBox2DStep(benchmark::State& state) {
    RawScene scene;
    for (int i = 0; i < kWarmUpSteps; ++i)
        scene.Step();
    for (auto _ : state)
        scene.Step();
    state.counters["ray_hits"] = static_cast<double>(scene.rayHits);
}
BENCHMARK(BM_RawBox2DStep)->Repetitions(5);

// Prints as usual and keeps each benchmark's best CPU time per step over its repetitions: the
// least disturbed run is the fairest comparison on a busy machine.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as the mean and median;
            // these are not runs and must not compete for the best time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The accumulated time is in seconds for the whole run: 0.5 s over 100,000 iterations
            // gives 5,000 ns per step.
            const double perIteration =
                run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e9;
            // The function name alone, without the repetition suffix, lets the repetitions share
            // one entry and lets main find it.
            const std::string name = run.run_name.function_name;
            auto it = g_timeNs.find(name);
            if (it == g_timeNs.end() || perIteration < it->second)
                g_timeNs[name] = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Returns the process exit code: 0 after a run, 1 for a bad count or an unknown scene name.
int RunSteps(const char* which, const char* count) {
    // Text that isn't a number gives 0 here, so the check below rejects it along with zero and
    // negative counts.
    const int steps = std::atoi(count);
    if (steps <= 0) {
        std::fprintf(stderr, "physics_bench: --steps needs engine or raw and a positive count\n");
        return 1;
    }
    if (std::strcmp(which, "engine") == 0) {
        EngineScene scene;
        for (int i = 0; i < kWarmUpSteps; ++i)
            scene.Step();
        // Building and warming up happen outside this call, so collecting on MeasuredSteps leaves
        // them out.
        MeasuredSteps(scene, steps);
        // The closing state shows whether both scenes moved alike. The angle is converted to
        // radians to match the raw line, and the counts include the warm-up.
        std::printf(
            "engine: %d steps; ball x %.2f; board y %.3f, angle %.3f; trigger enters %ld, "
            "stays %ld; collisions %ld; ray hits %ld\n",
            steps, scene.ball->Position().x, scene.board->Position().y,
            scene.board->Rotation() * eng::kDeg2Rad, scene.counter->enters, scene.counter->stays,
            scene.counter->collisions, scene.rayHits);
    } else if (std::strcmp(which, "raw") == 0) {
        RawScene scene;
        for (int i = 0; i < kWarmUpSteps; ++i)
            scene.Step();
        MeasuredSteps(scene, steps);
        std::printf("raw: %d steps; ball x %.2f; board y %.3f, angle %.3f; ray hits %ld\n", steps,
                    scene.ball->GetPosition().x, scene.board->GetPosition().y,
                    scene.board->GetAngle(), scene.rayHits);
    } else {
        std::fprintf(stderr, "physics_bench: --steps needs engine or raw, not '%s'\n", which);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, as it would report --steps as
    // unrecognised. With a wrong number of arguments, the count "0" makes RunSteps print its usage
    // message and return 1.
    if (argc >= 2 && std::strcmp(argv[1], "--steps") == 0)
        return argc == 4 ? RunSteps(argv[2], argv[3]) : RunSteps("", "0");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto engine = g_timeNs.find("BM_EngineStep");
    const auto raw = g_timeNs.find("BM_RawBox2DStep");
    // A filter on the command line can leave either benchmark out, and the ratio needs both.
    if (engine != g_timeNs.end() && raw != g_timeNs.end()) {
        std::printf(
            "\nbest of the repetitions: engine step %.0f ns, raw Box2D step %.0f ns, "
            "ratio %.2f\n",
            engine->second, raw->second, engine->second / raw->second);
        std::printf("heap allocations per engine step in steady state: %.3f\n",
                    g_engineAllocationsPerStep);
    }
    return 0;
}
