// Building a 300-object level from its file with a warm pool: read, parse, take instances,
// place and initialise them, find the target. Clearing between builds is not timed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "core/contact_contracts.hpp"
#include "core/core_game_controller.hpp"
#include "engine/platform/paths.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/templates.hpp"
#include "levels/level_loader.hpp"

namespace {

// Serves both hole templates: the flag set when an instance is made decides whether IsLevelTarget
// reports it, so one class covers the trap holes and the single target. The ball callbacks are
// empty because no ball takes part here.
class BenchHole : public vindle::LevelObjectBase, public vindle::ILevelTarget {
public:
    bool target = false;
    bool IsLevelTarget() const override { return target; }
    eng::Transform& TargetTransform() const override { return GetTransform(); }
    void OnBallEnter(vindle::Ball& /*ball*/) override {}
    void OnBallStay(vindle::Ball& /*ball*/) override {}
};

// A level object with stored parameters, as most items are.
class BenchCoin : public vindle::LevelObjectBase {
public:
    bool slowTime = false;
    float spin = 0;
    // Reads the stored values through SerializedParameters, which is built from kMembers, so the
    // coins put parameter parsing into the timed build.
    void ParseParameters() override { ReadSerializedParameters(); }
    void OnBallEnter(vindle::Ball& /*ball*/) override {}
    void OnBallStay(vindle::Ball& /*ball*/) override {}
    // The names here must match the keys MakeLevel writes, "SlowTime" and "Spin".
    static constexpr auto kMembers =
        eng::Members(eng::Member("SlowTime", &BenchCoin::slowTime).Default(false),
                     eng::Member("Spin", &BenchCoin::spin).Default(0.0f));
    vindle::SerializedParameterList SerializedParameters() const override {
        return vindle::SerializedParametersOf<BenchCoin>();
    }
};

vindle::LevelData MakeLevel() {
    vindle::LevelData level;
    level.name = "Level_Bench";
    for (int i = 0; i < 300; ++i) {
        vindle::LevelObjectData& object = level.levelObjects.emplace_back();
        // Gives 1 target, 100 trap holes (0, 3, ... 297) and 199 coins; the pool capacities set
        // below must cover these counts.
        object.name = i == 299 ? "TargetHole" : i % 3 == 0 ? "TrapHole" : "Coin";
        object.category = std::string(vindle::LevelLoader::GetCategoryForObject(object.name));
        // Nine columns from x -4 to 4, rising half a unit per object: object 10 lands at x -3, y
        // 5, and the last one at y 149.5.
        object.transformData = vindle::TransformData{
            {static_cast<float>(i % 9) - 4, static_cast<float>(i) * 0.5f, 0}, {1, 1, 1}, {}};
        if (object.name == "Coin")
            object.parameters = {{"SlowTime", "True"}, {"Spin", "2.5"}};
    }
    return level;
}

void BM_BuildLevel300WarmPool(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / "vindle-level-build-bench";
    std::filesystem::create_directories(root / "Levels");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before LoadLevel reads it.
    std::ofstream(root / "Levels" / "Level_Bench.json")
        << vindle::WriteLevelData(MakeLevel(), true);
    eng::Paths::SetResourceRoot(root.string());

    // Held in an optional so that it can be destroyed by hand at the end, before the events are
    // cleared and the folder is removed.
    std::optional<eng::Engine> engine(std::in_place);
    auto hole = [](bool target) {
        return [target](eng::SceneObject& object, const eng::Json&) {
            object.AddComponent<BenchHole>().target = target;
        };
    };
    eng::Templates::Register("Holes/TargetHole", hole(true));
    eng::Templates::Register("Holes/TrapHole", hole(false));
    eng::Templates::Register("Items/Coin", [](eng::SceneObject& object, const eng::Json&) {
        object.AddComponent<BenchCoin>();
    });
    // Coins need 199 of their 200 places, while trap holes and the target fill theirs exactly, so
    // a level must be cleared before the next one is built.
    vindle::LevelLoader::SetPoolCapacities({{"Coin", 200}, {"TrapHole", 100}, {"TargetHole", 1}});
    vindle::LevelLoader::InitialisePool();
    vindle::LevelLoader::LoadLevel("Level_Bench")->ClearLevel();  // every instance has woken

    for (auto _ : state) {
        std::unique_ptr<vindle::Level> level = vindle::LevelLoader::LoadLevel("Level_Bench");
        benchmark::DoNotOptimize(level->MaxYPosition());
        // Clearing is needed before the next load but is kept off the clock.
        state.PauseTiming();
        level->ClearLevel();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = 300;

    // The engine goes first, while the resource root and the files under it still exist.
    engine.reset();
    vindle::CoreGameController::ClearEvents();
    eng::Paths::SetResourceRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_BuildLevel300WarmPool)->Unit(benchmark::kMillisecond);

// The file alone: how much of a build is reading and parsing.
void BM_ReadLevel300(benchmark::State& state) {
    const std::string text = vindle::WriteLevelData(MakeLevel(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(vindle::ReadLevelData(text).levelObjects.size());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadLevel300)->Unit(benchmark::kMillisecond);

}  // namespace
