// Levels of 100 to 10,000 holes in the real Game scene, headless: building one through the level
// flow with a warm pool, clearing it, destroying its objects while it still lists them (as a
// scene unload does), and a frame of play on it (the ball resting on the board, control given:
// fixed steps, updates, routines, late updates). Cost should follow the work: the summary prints
// each one per object and its ratio to the anchor size (100 objects for building, clearing and
// tearing down, 300 for the frame), so anything growing faster than the level shows as a ratio
// above 1. Beside them, in a bare engine: destroying or re-parenting that many children of one
// parent one by one.
//
// The levels are written into a scratch copy of the resources, as the first level pack.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "core/core_game_controller.hpp"
#include "core/level_data.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_manager.hpp"
#include "levels/level_object_pool.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 5> kSizes = {100, 300, 1000, 3000, 10000};
constexpr int kWarmUpFrames = 300;

std::string LevelName(int objects) {
    return "Level_Scale_" + std::to_string(objects);
}

// Trap holes of every size in three columns up a tall level, far enough apart that none
// overlaps another; the target low down, so the preview is short.
vindle::LevelData MakeLevel(int objects) {
    constexpr std::array<const char*, 4> kTraps = {"TrapHoleSmall", "TrapHoleMedium",
                                                   "TrapHoleLarge", "TrapHoleVeryLarge"};
    vindle::LevelData level;
    level.name = LevelName(objects);
    for (int i = 0; i < objects; ++i) {
        vindle::LevelObjectData& object = level.levelObjects.emplace_back();
        const bool target = i == 0;
        object.name = target ? "TargetHole" : kTraps[static_cast<std::size_t>(i) % kTraps.size()];
        object.category = "Holes";
        const eng::Vec3 at = target ? eng::Vec3{0, 8, 0}
                                    : eng::Vec3{-4.5f + 4.5f * static_cast<float>(i % 3),
                                                14.0f + 4.5f * static_cast<float>(i / 3), 0};
        object.transformData = vindle::TransformData{at, {1, 1, 1}, {}};
    }
    return level;
}

// The shipped resources, linked, with the first pack's order replaced by the generated levels.
struct Resources {
    fs::path root = fs::temp_directory_path() / "vindle-level-scale-bench";
    fs::path data = root / "data";

    Resources() {
        const fs::path assets = eng::Paths::ResourceRoot();
        fs::remove_all(root);
        fs::create_directories(root / "Resources" / "Levels");
        fs::create_directories(data);
        for (const fs::directory_entry& entry : fs::directory_iterator(assets))
            if (entry.path().filename() != "Levels")
                fs::create_symlink(entry.path(), root / "Resources" / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(assets / "Levels"))
            if (entry.path().filename() != "LevelOrder_0.json")
                fs::create_symlink(entry.path(),
                                   root / "Resources" / "Levels" / entry.path().filename());
        vindle::LevelListData order;
        for (int objects : kSizes) {
            order.levelOrder.push_back(LevelName(objects));
            std::ofstream(root / "Resources" / "Levels" / (LevelName(objects) + ".json"))
                << vindle::WriteLevelData(MakeLevel(objects), false);
        }
        std::ofstream(root / "Resources" / "Levels" / "LevelOrder_0.json")
            << vindle::WriteLevelListData(order, true);
        eng::Paths::SetResourceRoot((root / "Resources").string());
        eng::Paths::SetPersistentDataPath(data.string());
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>((data / "prefs.json").string()));
        vindle::LevelManager::ResetLevelPackList();
    }
    ~Resources() {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        eng::Paths::SetPersistentDataPath({});
        eng::Paths::SetResourceRoot({});
        vindle::LevelManager::ResetLevelPackList();
        fs::remove_all(root);
    }
};

int IndexOf(int objects) {
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        if (kSizes[i] == objects)
            return static_cast<int>(i);
    return 0;
}

std::unique_ptr<vindle::app::HeadlessRun> StartRun(int objects) {
    vindle::app::HeadlessSettings settings;
    settings.level = vindle::app::LevelChoice{0, IndexOf(objects), ""};
    settings.maxFrames = 1 << 30;
    auto run = std::make_unique<vindle::app::HeadlessRun>(settings);
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->Step();
    return run;
}

void ClearLevel(vindle::LevelManager& levels) {
    // As the level flow clears before each build.
    vindle::LevelLoader::LevelObjectPool()->ReturnAllToPool();
    levels.ClearLevel(false);
}

// The timed parts, one function each, so that callgrind can count their instructions alone
// (bench/compare --callgrind): the work itself, apart from the caches a larger level misses.
[[gnu::noinline]] void MeasuredBuild(vindle::LevelManager& levels) {
    levels.GenerateCurrentLevel(0);
}
[[gnu::noinline]] void MeasuredClear(vindle::LevelManager& levels) {
    ClearLevel(levels);
}
// Destroys the objects while their level still lists them, as unloading the scene or closing
// the game does: each leaves the level from its destroy hook.
[[gnu::noinline]] void MeasuredTeardown(const std::vector<eng::SceneObject*>& objects) {
    for (eng::SceneObject* object : objects)
        eng::DestroyImmediate(*object);
}

// Many children of one parent leave it one by one, first to last, as a pool's instances do when
// they are destroyed; the read after them counts any work left for later.
[[gnu::noinline]] void MeasuredChildrenLeaving(const std::vector<eng::SceneObject*>& children,
                                               eng::Transform& parent, eng::Transform* to) {
    for (eng::SceneObject* child : children) {
        if (to)
            child->GetTransform().SetParent(to, false);
        else
            eng::DestroyImmediate(*child);
    }
    benchmark::DoNotOptimize(parent.ChildCount());
}

// Nanoseconds per iteration, by benchmark and size.
std::map<std::string, std::map<int, double>> g_ns;

void BM_FrameOfPlay(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    auto run = StartRun(objects);
    for (auto _ : state)
        run->Step();
    const eng::Json report = run->Report();
    state.counters["objects"] = objects;
    state.counters["deaths"] = static_cast<double>(report.at("deaths").size());
}

// Clears and builds in turn, timing one of the two.
void Rebuild(benchmark::State& state, bool timeBuild) {
    const int objects = static_cast<int>(state.range(0));
    auto run = StartRun(objects);
    vindle::LevelManager& levels = *vindle::LevelManager::Instance();
    levels.StopAllRoutines();
    for (auto _ : state) {
        state.PauseTiming();
        if (timeBuild)
            ClearLevel(levels);
        else
            levels.GenerateCurrentLevel(0);
        state.ResumeTiming();
        if (timeBuild)
            MeasuredBuild(levels);
        else
            MeasuredClear(levels);
    }
    state.counters["objects"] = objects;
}

void BM_BuildLevel(benchmark::State& state) {
    Rebuild(state, true);
}

void BM_ClearLevel(benchmark::State& state) {
    Rebuild(state, false);
}

void BM_TeardownLevel(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    auto run = StartRun(objects);
    vindle::LevelManager& levels = *vindle::LevelManager::Instance();
    levels.StopAllRoutines();
    std::vector<eng::SceneObject*> listed;
    for (auto _ : state) {
        state.PauseTiming();
        ClearLevel(levels);
        levels.GenerateCurrentLevel(0);
        listed.clear();
        for (const eng::Ref<vindle::LevelObjectBase>& object :
             levels.CurrentLevel()->LevelObjects())
            listed.push_back(&object->GetSceneObject());
        state.ResumeTiming();
        MeasuredTeardown(listed);
    }
    state.counters["objects"] = objects;
}

void ChildrenLeaving(benchmark::State& state, bool reparent) {
    const int objects = static_cast<int>(state.range(0));
    eng::Engine engine;
    std::vector<eng::SceneObject*> children;
    for (auto _ : state) {
        state.PauseTiming();
        eng::SceneObject& parent = eng::CreateObject("Parent");
        eng::SceneObject& other = eng::CreateObject("Other");
        children.clear();
        for (int i = 0; i < objects; ++i)
            children.push_back(&eng::CreateObject("Child", &parent.GetTransform()));
        state.ResumeTiming();
        MeasuredChildrenLeaving(children, parent.GetTransform(),
                                reparent ? &other.GetTransform() : nullptr);
        state.PauseTiming();
        eng::DestroyImmediate(parent);
        eng::DestroyImmediate(other);
        engine.RunFrames(1);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

void BM_DestroyChildren(benchmark::State& state) {
    ChildrenLeaving(state, false);
}

void BM_ReparentChildren(benchmark::State& state) {
    ChildrenLeaving(state, true);
}

// Trigger circles placed as the level's holes are, on static bodies of up to 32 each (as the
// engine shares them), in a raw Box2D world that holds nothing else. A clear destroys every
// fixture, a build creates it again; one of the two is timed, and a step follows each build.
class RawTriggers {
public:
    static constexpr std::size_t kPerBody = 32;

    explicit RawTriggers(int count) : world_(b2Vec2(0, -9.81f)) {
        for (int i = 0; i < count; ++i) {
            if (static_cast<std::size_t>(i) % kPerBody == 0) {
                b2BodyDef def;
                def.type = b2_staticBody;
                bodies_.push_back(world_.CreateBody(&def));
            }
            b2CircleShape circle;
            circle.m_radius = 0.8f;
            circle.m_p.Set(-4.5f + 4.5f * static_cast<float>(i % 3),
                           14.0f + 4.5f * static_cast<float>(i / 3));
            shapes_.push_back(circle);
        }
        fixtures_.resize(shapes_.size(), nullptr);
    }

    [[gnu::noinline]] void Add() {
        for (std::size_t i = 0; i < shapes_.size(); ++i) {
            b2FixtureDef def;
            def.shape = &shapes_[i];
            def.isSensor = true;
            fixtures_[i] = bodies_[i / kPerBody]->CreateFixture(&def);
        }
    }
    [[gnu::noinline]] void Remove() {
        for (std::size_t i = 0; i < shapes_.size(); ++i)
            bodies_[i / kPerBody]->DestroyFixture(fixtures_[i]);
    }
    // A step looks for the new proxies' pairs and empties Box2D's list of moved proxies, which
    // every destroyed proxy is searched out of: in the game a step always comes between.
    void Step() { world_.Step(0.02f, 8, 3); }

private:
    b2World world_;
    std::vector<b2Body*> bodies_;
    std::vector<b2CircleShape> shapes_;
    std::vector<b2Fixture*> fixtures_;
};

void RawTriggersInOut(benchmark::State& state, bool timeAdd) {
    const int objects = static_cast<int>(state.range(0));
    RawTriggers triggers(objects);
    for (auto _ : state) {
        state.PauseTiming();
        if (!timeAdd) {
            triggers.Add();
            triggers.Step();
        }
        state.ResumeTiming();
        if (timeAdd)
            triggers.Add();
        else
            triggers.Remove();
        state.PauseTiming();
        if (timeAdd) {
            triggers.Step();
            triggers.Remove();
        }
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

void BM_RawBox2DTriggersIn(benchmark::State& state) {
    RawTriggersInOut(state, true);
}

void BM_RawBox2DTriggersOut(benchmark::State& state) {
    RawTriggersInOut(state, false);
}

constexpr int kLoads = 1 << 16;

// One load whose address comes from the load before, over a working set of range(0) KB visited
// in a shuffled order, so neither the caches' prefetching nor overlapping loads hide a miss.
void BM_DependentLoad(benchmark::State& state) {
    struct alignas(64) Line {
        const Line* next;
    };
    const std::size_t lines = static_cast<std::size_t>(state.range(0)) * 1024 / sizeof(Line);
    std::vector<std::size_t> order(lines);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), std::mt19937_64(1));
    std::vector<Line> memory(lines);
    for (std::size_t i = 0; i < lines; ++i)
        memory[order[i]].next = &memory[order[(i + 1) % lines]];
    const Line* at = &memory[order[0]];
    for (std::size_t i = 0; i < lines; ++i)
        at = at->next;
    for (auto _ : state) {
        for (int i = 0; i < kLoads; ++i)
            at = at->next;
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(state.iterations() * kLoads);
    state.counters["KB"] = static_cast<double>(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int objects : kSizes)
        b->Arg(objects);
}
BENCHMARK(BM_FrameOfPlay)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLevel)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearLevel)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeardownLevel)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DestroyChildren)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReparentChildren)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DTriggersIn)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DTriggersOut)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DependentLoad)->RangeMultiplier(4)->Range(256, 64 << 10)->Unit(benchmark::kNanosecond);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            const int objects = std::stoi(run.run_name.args);
            g_ns[name][objects] =
                run.real_accumulated_time / static_cast<double>(run.iterations) * 1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintPerObject(const char* what, const std::string& name, int anchor) {
    const auto found = g_ns.find(name);
    if (found == g_ns.end() || !found->second.contains(anchor))
        return;
    const double anchorPerObject = found->second.at(anchor) / anchor;
    std::printf("%s per object:", what);
    for (const auto& [objects, ns] : found->second)
        std::printf("  %d: %.3f us (%.2fx)", objects, ns / objects / 1e3,
                    ns / objects / anchorPerObject);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Resources resources;
        Reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        vindle::CoreGameController::ClearEvents();
    }
    benchmark::Shutdown();
    std::printf("\n");
    PrintPerObject("building", "BM_BuildLevel", 100);
    PrintPerObject("clearing", "BM_ClearLevel", 100);
    PrintPerObject("tearing down", "BM_TeardownLevel", 100);
    PrintPerObject("destroying children of one parent", "BM_DestroyChildren", 100);
    PrintPerObject("re-parenting children of one parent", "BM_ReparentChildren", 100);
    PrintPerObject("raw Box2D: putting trigger circles in", "BM_RawBox2DTriggersIn", 100);
    PrintPerObject("raw Box2D: taking trigger circles out", "BM_RawBox2DTriggersOut", 100);
    PrintPerObject("a frame of play", "BM_FrameOfPlay", 300);
    if (g_ns.contains("BM_DependentLoad")) {
        std::printf("a dependent load, by working set:");
        for (const auto& [kilobytes, ns] : g_ns.at("BM_DependentLoad"))
            std::printf("  %d KB: %.1f ns", kilobytes, ns / kLoads);
        std::printf("\n");
    }
    if (g_ns.contains("BM_FrameOfPlay") && g_ns.at("BM_FrameOfPlay").contains(10000))
        std::printf("a frame of play at 10,000 objects: %.1f us (the budget is 167 us)\n",
                    g_ns.at("BM_FrameOfPlay").at(10000) / 1e3);
    return 0;
}
