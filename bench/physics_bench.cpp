// One fixed physics step of a play scene (the welded board with its end bodies, a ball resting
// on it, 100 trigger and 100 solid colliders) through the engine, next to a raw Box2D world
// holding the same bodies and joints stepped alone. Prints both, their ratio, and the heap
// allocations the engine's step makes in steady state (counted through operator new; Box2D's
// own pools take memory with malloc and are filled during the warm-up).

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/world.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

constexpr float kStep = 0.02f;
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 8;
constexpr float kHalfLever = 5.55f;
constexpr int kGrid = 10;  // 10 x 10 triggers and 10 x 10 solids

struct Layout {
    static eng::Vec2 Coin(int i) {
        return {-5.0f + static_cast<float>(i % kGrid), 0.6f + static_cast<float>(i / kGrid)};
    }
    static eng::Vec2 Peg(int i) {
        return {-5.0f + static_cast<float>(i % kGrid), 12.0f + static_cast<float>(i / kGrid)};
    }
    static constexpr eng::Vec2 kBall{1.0f, 0.56f};
};

class StayCounter : public eng::Component {
public:
    long stays = 0;
    void OnTriggerStay2D(eng::Collider2D&) override { ++stays; }
};

// --- the engine -------------------------------------------------------------------------------

struct EngineScene {
    eng::Engine engine;
    eng::PhysicsWorld& world = engine.AddSystem<eng::PhysicsWorld>();
    StayCounter* counter = nullptr;

    EngineScene() {
        using C = eng::RigidbodyConstraints2D;
        world.SetIterations(kVelocityIterations, kPositionIterations);
        auto body = [](const char* name, eng::Vec2 at) -> eng::Rigidbody2D& {
            eng::SceneObject& o = eng::CreateObject(name);
            o.GetTransform().SetPosition({at.x, at.y, 0});
            return o.AddComponent<eng::Rigidbody2D>();
        };
        eng::Rigidbody2D& board = body("board", {0, 0});
        board.GetSceneObject().AddComponent<eng::BoxCollider2D>().SetSize({11.1f, 0.3f});
        board.SetConstraints(C::FreezePositionX);
        eng::Rigidbody2D& left = body("left", {-kHalfLever, 0});
        left.GetSceneObject().AddComponent<eng::CircleCollider2D>().SetRadius(0.2f);
        left.SetConstraints(C::FreezePositionY);
        eng::Rigidbody2D& right = body("right", {kHalfLever, 0});
        right.GetSceneObject().AddComponent<eng::CircleCollider2D>().SetRadius(0.2f);
        right.SetConstraints(C::FreezePositionY);
        auto& jl = board.GetSceneObject().AddComponent<eng::FixedJoint2D>();
        jl.SetConnectedBody(&left);
        jl.SetConnectedAnchor({kHalfLever, 0});
        auto& jr = board.GetSceneObject().AddComponent<eng::FixedJoint2D>();
        jr.SetConnectedBody(&right);
        jr.SetConnectedAnchor({-kHalfLever, 0});

        eng::Rigidbody2D& ball = body("ball", Layout::kBall);
        ball.GetSceneObject().AddComponent<eng::CircleCollider2D>().SetRadius(0.4f);
        counter = &ball.GetSceneObject().AddComponent<StayCounter>();

        for (int i = 0; i < kGrid * kGrid; ++i) {
            eng::SceneObject& coin = eng::CreateObject("coin");
            coin.GetTransform().SetPosition({Layout::Coin(i).x, Layout::Coin(i).y, 0});
            auto& c = coin.AddComponent<eng::CircleCollider2D>();
            c.SetRadius(0.3f);
            c.SetIsTrigger(true);
            eng::SceneObject& peg = eng::CreateObject("peg");
            peg.GetTransform().SetPosition({Layout::Peg(i).x, Layout::Peg(i).y, 0});
            peg.AddComponent<eng::BoxCollider2D>().SetSize({0.5f, 0.5f});
        }
    }
};

std::map<std::string, double> g_timeNs;  // best per step, by benchmark
double g_engineAllocationsPerStep = -1;

void BM_EngineStep(benchmark::State& state) {
    EngineScene scene;
    for (int i = 0; i < 200; ++i)  // settle, and let every buffer reach its size
        scene.world.FixedStep(kStep);
    vindle::test::AllocationCounter allocations;
    for (auto _ : state)
        scene.world.FixedStep(kStep);
    const double perStep =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = perStep;
    state.counters["stays_seen"] = static_cast<double>(scene.counter->stays);
    g_engineAllocationsPerStep = perStep;
}
BENCHMARK(BM_EngineStep)->Repetitions(5);

// --- raw Box2D --------------------------------------------------------------------------------

struct RawScene {
    b2World world{b2Vec2(0, -9.81f)};

    b2Body* Body(b2BodyType type, b2Vec2 at) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        return world.CreateBody(&def);
    }
    static void SetMass(b2Body* b, float mass) {
        b2MassData md;
        b->GetMassData(&md);
        const float scale = mass / md.mass;
        md.I *= scale;
        md.mass = mass;
        b->SetMassData(&md);
    }
    void Freeze(b2Body* ground, b2Body* b, b2Vec2 freeAxis) {
        b2WheelJointDef def;
        def.Initialize(ground, b, b->GetWorldCenter(), freeAxis);
        def.stiffness = 0;
        world.CreateJoint(&def);
    }

    RawScene() {
        world.SetAllowSleeping(false);
        b2Body* ground = Body(b2_staticBody, {0, 0});
        b2PolygonShape plank;
        plank.SetAsBox(11.1f / 2, 0.15f);
        b2CircleShape end;
        end.m_radius = 0.2f;
        b2Body* board = Body(b2_dynamicBody, {0, 0});
        board->CreateFixture(&plank, 1.0f)->SetFriction(0.4f);
        b2Body* left = Body(b2_dynamicBody, {-kHalfLever, 0});
        left->CreateFixture(&end, 1.0f)->SetFriction(0.4f);
        b2Body* right = Body(b2_dynamicBody, {kHalfLever, 0});
        right->CreateFixture(&end, 1.0f)->SetFriction(0.4f);
        for (b2Body* b : {board, left, right}) {
            SetMass(b, 1.0f);
            b->SetAngularDamping(0.05f);
        }
        Freeze(ground, board, {0, 1});
        Freeze(ground, left, {1, 0});
        Freeze(ground, right, {1, 0});
        for (auto [other, anchor] : {std::pair{left, kHalfLever}, std::pair{right, -kHalfLever}}) {
            b2WeldJointDef weld;
            weld.bodyA = board;
            weld.bodyB = other;
            weld.localAnchorB = {anchor, 0};
            world.CreateJoint(&weld);
        }

        b2CircleShape ball;
        ball.m_radius = 0.4f;
        b2Body* b = Body(b2_dynamicBody, {Layout::kBall.x, Layout::kBall.y});
        b->CreateFixture(&ball, 1.0f)->SetFriction(0.4f);
        SetMass(b, 1.0f);
        b->SetAngularDamping(0.05f);

        b2CircleShape coin;
        coin.m_radius = 0.3f;
        b2PolygonShape peg;
        peg.SetAsBox(0.25f, 0.25f);
        for (int i = 0; i < kGrid * kGrid; ++i) {
            b2FixtureDef sensor;
            sensor.shape = &coin;
            sensor.isSensor = true;
            Body(b2_staticBody, {Layout::Coin(i).x, Layout::Coin(i).y})->CreateFixture(&sensor);
            Body(b2_staticBody, {Layout::Peg(i).x, Layout::Peg(i).y})->CreateFixture(&peg, 1.0f);
        }
    }
};

void BM_RawBox2DStep(benchmark::State& state) {
    RawScene scene;
    for (int i = 0; i < 200; ++i)
        scene.world.Step(kStep, kVelocityIterations, kPositionIterations);
    for (auto _ : state)
        scene.world.Step(kStep, kVelocityIterations, kPositionIterations);
}
BENCHMARK(BM_RawBox2DStep)->Repetitions(5);

// Prints as usual and keeps each benchmark's best CPU time per step over its repetitions: the
// least disturbed run is the fairest comparison on a busy machine.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double perIteration =
                run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e9;
            const std::string name = run.run_name.function_name;
            auto it = g_timeNs.find(name);
            if (it == g_timeNs.end() || perIteration < it->second)
                g_timeNs[name] = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto engine = g_timeNs.find("BM_EngineStep");
    const auto raw = g_timeNs.find("BM_RawBox2DStep");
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
