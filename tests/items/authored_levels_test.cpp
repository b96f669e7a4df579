// The levels of both packs as shipped in assets/, built from the real item templates: every
// object is a catalogue kind in its category, reads every parameter its record stores, carries
// only behaviours a level may name, stands apart from the others, and each level has exactly
// one target at its top.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/item_catalogue.hpp"
#include "core/vindle_consts.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "levels/level_loader.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

/// Two objects closer than this stand at one place.
constexpr float kApart = 0.05f;

std::vector<std::string> Pack(int pack) {
    const std::string name = std::string(VindleConsts::LEVEL_FOLDER_NAME) + "/" +
                             std::string(VindleConsts::LEVEL_ORDER_FILENAME) + "_" +
                             std::to_string(pack);
    const std::optional<std::string> text = eng::Resources::LoadText(name);
    if (!text) {
        ADD_FAILURE() << name << " is missing";
        return {};
    }
    return ReadLevelListData(*text, name).levelOrder;
}

/// The keys a component reads: those the level editor's writer stores for it.
std::set<std::string> KeysOf(const eng::Component& component) {
    ParameterTable written = ParameterTable::object();
    LevelLoader::UpdateParametersFromLevelObject(component, written);
    std::set<std::string> keys;
    for (const auto& [key, value] : written.items())
        keys.insert(key);
    return keys;
}

using AuthoredLevelsTest = ItemsTest;

TEST_F(AuthoredLevelsTest, EveryPackLevelHoldsKnownObjectsThatReadWhatTheyStore) {
    std::set<std::string> seen;
    int levels = 0;
    for (int pack = 0; pack < VindleConsts::LEVEL_PACK_COUNT; ++pack) {
        for (const std::string& name : Pack(pack)) {
            SCOPED_TRACE(name);
            ++levels;
            EXPECT_TRUE(seen.insert(name).second) << "listed twice";
            const LevelData data = LevelLoader::GetLevelData(name);
            EXPECT_EQ(data.name, name);
            for (const LevelObjectData& record : data.levelObjects) {
                const ItemKind* kind = ItemCatalogue::Find(record.name);
                ASSERT_NE(kind, nullptr) << record.name << " is no kind of the item catalogue";
                EXPECT_EQ(record.category, CategoryFolder(kind->category)) << record.name;
                EXPECT_NE(eng::Templates::Find(kind->templatePath), nullptr) << record.name;
                ASSERT_TRUE(record.transformData) << record.name;
                for (const LevelObjectBehaviorData& behavior : record.behaviors)
                    EXPECT_TRUE(LevelObjectBehaviorBase::IsBehaviorName(behavior.name))
                        << record.name << ": " << behavior.name;
            }
            // Two objects at one place: one hides the other, or a copy was pasted twice.
            for (std::size_t i = 0; i < data.levelObjects.size(); ++i)
                for (std::size_t j = 0; j < i; ++j) {
                    const eng::Vec3 a = data.levelObjects[i].transformData->position;
                    const eng::Vec3 b = data.levelObjects[j].transformData->position;
                    EXPECT_GE(eng::Distance(a.xy(), b.xy()), kApart)
                        << data.levelObjects[i].name << " and " << data.levelObjects[j].name;
                }

            const std::string text =
                *eng::Resources::LoadText(LevelLoader::LevelResourcePath(name));
            scene().Build(eng::Json::parse(text).at("LevelObjects").dump());
            Level& level = *scene().levels().CurrentLevel();
            ASSERT_EQ(level.LevelObjects().size(), data.levelObjects.size());
            int targets = 0;
            for (std::size_t i = 0; i < data.levelObjects.size(); ++i) {
                const LevelObjectData& record = data.levelObjects[i];
                LevelObjectBase& object = *level.LevelObjects()[i];
                if (const auto* target = dynamic_cast<const ILevelTarget*>(&object);
                    target && target->IsLevelTarget())
                    ++targets;
                if (record.parameters.is_object()) {
                    const std::set<std::string> reads = KeysOf(object);
                    for (const auto& [key, value] : record.parameters.items())
                        EXPECT_TRUE(reads.contains(key))
                            << record.name << " does not read \"" << key << "\"";
                }
                std::vector<LevelObjectBehaviorBase*> behaviors;
                object.GetSceneObject().GetComponentsInChildren(behaviors);
                ASSERT_EQ(behaviors.size(), record.behaviors.size()) << record.name;
                for (std::size_t b = 0; b < behaviors.size(); ++b) {
                    const std::set<std::string> reads = KeysOf(*behaviors[b]);
                    for (const auto& [key, value] : record.behaviors[b].parameters.items())
                        EXPECT_TRUE(reads.contains(key))
                            << record.behaviors[b].name << " does not read \"" << key << "\"";
                }
            }
            EXPECT_EQ(targets, 1) << "an arcade level is won at exactly one target";
            ASSERT_NE(level.LevelTarget(), nullptr);
            // Nothing stands above the goal: the camera stops at it.
            for (const auto& object : level.LevelObjects())
                EXPECT_LE(object->GetTransform().Position().y, level.MaxYPosition() + 0.5f)
                    << object->GetPrefabName();
        }
    }
    EXPECT_GE(Pack(0).size(), 20u);
    EXPECT_GE(Pack(1).size(), 20u);
    EXPECT_GE(levels, 40);
}

TEST_F(AuthoredLevelsTest, EveryBuiltKindHasItsAuthoredData) {
    // A template without its file builds from the code's fallbacks, which nobody can tune.
    int built = 0;
    for (const ItemKind& kind : ItemCatalogue::All()) {
        if (!eng::Templates::Find(kind.templatePath))
            continue;
        ++built;
        EXPECT_TRUE(eng::Resources::Exists("Templates/" + std::string(kind.templatePath) + ".json"))
            << kind.templatePath;
    }
    EXPECT_GE(built, 17);
}

}  // namespace
}  // namespace vindle::test
