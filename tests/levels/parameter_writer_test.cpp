/*
 * Checks that a level object's or behaviour's fields are written into a parameter table as text,
 * and that this text restores the same values. UpdateParametersFromLevelObject goes through the
 * fields in kMembers order and then lets a type add its own entries, as the paired object does for
 * its ends. Keys it does not know stay in the table.
 */
#include "core/parameter_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_loader.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/core/scoped_locale.hpp"
#include "tests/levels/level_object_fixture.hpp"

namespace {

using eng::Json;
using vindle::LevelLoader;
using vindle::test::CountingBehavior;
using vindle::test::Heading;
using vindle::test::Record;
using vindle::test::Sample;
using vindle::test::Span;

// Lists the keys in the order the table iterates them, so that field order can be checked apart
// from the values.
std::vector<std::string> Keys(const Json& table) {
    std::vector<std::string> keys;
    for (auto it = table.begin(); it != table.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

class ParameterWriterTest : public vindle::test::HubTest {
protected:
    Sample& sample = eng::CreateObject("Sample").AddComponent<Sample>();
};

TEST_F(ParameterWriterTest, WritesMarkedFieldsAsTextInFieldOrderAndKeepsOtherKeys) {
    // Numbers keep a decimal point on a phone set to German.
    vindle::test::ScopedLocale german("de_DE.UTF-8");
    sample.speed = 2.5f;
    sample.slowTime = false;
    sample.heading = Heading::Left;
    sample.direction = {1, 2.5f, -0.25f};
    // sample.text is never set.

    Json table = Json::parse(R"({"Other": 1, "Speed": "9"})");
    // "Speed" is already present as "9" and must be overwritten in place, while "Other" keeps both
    // its value and its number type. Text is written even though it is empty.
    LevelLoader::UpdateParametersFromLevelObject(sample, table);

    EXPECT_EQ(table, Json::parse(R"({"Other": 1, "Speed": "2.5", "SlowTime": "False",
                                     "Heading": "Left", "Direction": "1,2.5,-0.25",
                                     "Text": ""})"));
    EXPECT_EQ(Keys(table), (std::vector<std::string>{"Other", "Speed", "SlowTime", "Heading",
                                                     "Direction", "Text"}));
}

TEST_F(ParameterWriterTest, WhatIsWrittenReadsBackToTheSameFields) {
    // Neither 0.1 nor the 1/3 below has an exact binary form, so the exact comparisons pass only
    // if enough digits are written. The 1e-6 adds a value too small for a few fixed decimals.
    sample.speed = 0.1f;
    sample.slowTime = false;
    sample.heading = Heading::Up;
    sample.direction = {1.0f / 3, -7, 1e-6f};
    // The comma also separates the parts of a vector and the quotes need escaping in JSON, so both
    // have to survive as plain text.
    sample.text = "Hold on, \"left\"";

    Json table;  // a record without parameters
    LevelLoader::UpdateParametersFromLevelObject(sample, table);
    auto& copy = eng::CreateObject("Copy").AddComponent<Sample>();
    // Goes through dump and a fresh parse, so the values pass through real JSON text and not just
    // a shared table.
    copy.Initialize(Record(table.dump()), false);

    EXPECT_EQ(copy.speed, sample.speed);
    EXPECT_EQ(copy.slowTime, sample.slowTime);
    EXPECT_EQ(copy.heading, sample.heading);
    // Compared part by part, so that exactness does not depend on how Vec3 defines equality.
    EXPECT_EQ(copy.direction.x, sample.direction.x);
    EXPECT_EQ(copy.direction.y, sample.direction.y);
    EXPECT_EQ(copy.direction.z, sample.direction.z);
    EXPECT_EQ(copy.text, sample.text);
}

TEST_F(ParameterWriterTest, CustomWriterRunsAfterTheMarkedFields) {
    eng::SceneObject& root = eng::CreateObject("Span");
    // Both ends must be in place before the write, because their positions are taken from the
    // children and not from fields of Span.
    eng::CreateObject("First", &root.GetTransform()).GetTransform().SetLocalPosition({-2, 0.5f, 0});
    eng::CreateObject("Second", &root.GetTransform()).GetTransform().SetLocalPosition({2, 1, 0});
    auto& span = root.AddComponent<Span>();
    span.width = 4;

    Json table = Json::object();
    LevelLoader::UpdateParametersFromLevelObject(span, table);
    EXPECT_EQ(table, Json::parse(R"({"Width": "4", "FirstObject": "-2,0.5,0",
                                     "SecondObject": "2,1,0"})"));
    // Width, the only field in the table of members, comes first; the two ends follow from the
    // paired object's own writer.
    EXPECT_EQ(Keys(table), (std::vector<std::string>{"Width", "FirstObject", "SecondObject"}));
}

TEST_F(ParameterWriterTest, BehavioursAreWrittenTheSameWay) {
    auto& behavior = sample.GetSceneObject().AddComponent<CountingBehavior>();
    behavior.movementSpeed = 1.25f;
    // Starts as JSON null, not an object; the write has to turn it into one.
    Json table;
    LevelLoader::UpdateParametersFromLevelObject(behavior, table);
    EXPECT_EQ(table, Json::parse(R"({"MovementSpeed": "1.25"})"));
}

}  // namespace
