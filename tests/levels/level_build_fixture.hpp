#pragma once
// Building levels in tests: a running engine with the hub reset, a resource folder of its own
// for level files, and small level-object templates in the pool's folders:
//
//   Holes/TargetHole   a hole that wins the level        Items/Coin       a Sample
//   Holes/TrapHole     a hole that does not               Obstacles/Laser  a paired Span
//   Obstacles/Spike    a Sample whose name has no category, so its pool key is "_Spike"
//
// and CountingBehavior registered as the behaviour "Tests.CountingBehavior".

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/contact_contracts.hpp"
#include "engine/platform/paths.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "levels/level.hpp"
#include "levels/level_loader.hpp"
#include "levels/level_object_pool.hpp"
#include "levels/level_object_pool_holder.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/levels/level_object_fixture.hpp"

namespace vindle::test {

inline constexpr std::string_view kCountingBehavior = "Tests.CountingBehavior";

class TestHole : public LevelObjectBase, public ILevelTarget {
public:
    bool target = true;

    bool IsLevelTarget() const override { return target; }
    eng::Transform& TargetTransform() const override { return GetTransform(); }
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
};

inline void RegisterTestTemplates() {
    LevelObjectBehaviorBase::Register<CountingBehavior>(std::string(kCountingBehavior));
    auto hole = [](bool target) {
        return [target](eng::SceneObject& root, const eng::Json&) {
            root.AddComponent<TestHole>().target = target;
            // Templates keep their own depth; placement never changes it.
            root.GetTransform().SetPosition({0, 0, 2});
        };
    };
    eng::Templates::Register("Holes/TargetHole", hole(true));
    eng::Templates::Register("Holes/TrapHole", hole(false));
    eng::Templates::Register("Items/Coin", [](eng::SceneObject& root, const eng::Json&) {
        root.AddComponent<Sample>();
    });
    eng::Templates::Register("Obstacles/Spike", [](eng::SceneObject& root, const eng::Json&) {
        root.AddComponent<Sample>();
    });
    eng::Templates::Register("Obstacles/Laser", [](eng::SceneObject& root, const eng::Json&) {
        root.AddComponent<Span>();
        eng::CreateObject("First", &root.GetTransform());
        eng::CreateObject("Second", &root.GetTransform());
    });
}

/// A placed object; the category follows the name as the editor stores it.
inline LevelObjectData Place(std::string name, float x, float y) {
    LevelObjectData data;
    data.category = std::string(LevelLoader::GetCategoryForObject(name));
    data.name = std::move(name);
    data.transformData = TransformData{{x, y, 0}, {1, 1, 1}, {0, 0, 0}};
    return data;
}

inline LevelObjectBehaviorData Behavior(std::optional<PairedTarget> target,
                                        std::string_view parameters = "{}") {
    LevelObjectBehaviorData data;
    data.behaviorTarget = target;
    data.name = std::string(kCountingBehavior);
    data.parameters = eng::Json::parse(parameters);
    return data;
}

class LevelBuildTest : public HubTest {
protected:
    LevelBuildTest() {
        root_ = std::filesystem::temp_directory_path() /
                (std::string("vindle-levels-") + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        eng::Paths::SetResourceRoot(root_.string());
        RegisterTestTemplates();
        LevelLoader::SetPoolCapacities({});
    }
    ~LevelBuildTest() override {
        eng::Paths::SetResourceRoot("");
        std::filesystem::remove_all(root_);
    }

    /// Writes the level where the loader looks for it.
    void WriteLevel(const LevelData& level) {
        WriteResource(LevelLoader::LevelResourcePath(level.name), WriteLevelData(level, true));
    }
    void WriteResource(const std::string& name, const std::string& text) {
        const std::filesystem::path path = root_ / (name + ".json");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    static LevelData MakeLevel(std::string name, std::vector<LevelObjectData> objects) {
        LevelData level;
        level.name = std::move(name);
        level.levelObjects = std::move(objects);
        return level;
    }

    /// The shared pool's holder of a template.
    static LevelObjectPoolHolder& Holder(std::string_view key) {
        LevelObjectPoolHolder* holder = LevelLoader::LevelObjectPool()->FindHolder(key);
        if (!holder)
            throw std::logic_error("no holder " + std::string(key));
        return *holder;
    }
    /// Live instances of every template that are switched on.
    static int ActiveInstances() {
        std::vector<LevelObjectBase*> found;
        eng::FindObjectsOfType(found);
        return static_cast<int>(found.size());
    }

    std::filesystem::path root_;
};

}  // namespace vindle::test
