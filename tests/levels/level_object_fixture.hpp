/*
 * Supplies level objects that publish their stored fields through a static kMembers table, which
 * SerializedParameters hands to the shared reading and writing code. Both ParseParameters
 * overrides end in ReadSerializedParameters, so a record's parameters reach the fields without
 * per-field code here. Counters such as parsed, postLoads and resets let a test see which hooks
 * ran. Record builds the data that a test passes to Initialize.
 */
#pragma once
// Level objects for tests: one with a stored field of every kind and a configurable scale rule,
// a paired one whose ends are its children "First" and "Second", and a counting behaviour.

#include <string>
#include <string_view>

#include "core/serialized_parameters.hpp"
#include "engine/core/json.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level_object_base.hpp"
#include "levels/level_object_behavior_base.hpp"
#include "levels/paired_level_object.hpp"

namespace vindle::test {

enum class Heading : int { Up = 0, Down = 1, Left = 2 };

}  // namespace vindle::test

// Must come before Sample, whose member table uses Heading. A specialisation has to be declared in
// a namespace that encloses eng, hence vindle::test is closed and reopened around it.
template <>
struct eng::EnumNames<vindle::test::Heading> {
    using enum vindle::test::Heading;
    static constexpr std::string_view typeName = "Heading";
    // Parameters hold these texts rather than the numbers: Heading::Left is stored as "Left", not
    // "2".
    static constexpr eng::EnumEntry<vindle::test::Heading> entries[] = {
        {Up, "Up"}, {Down, "Down"}, {Left, "Left"}};
};

namespace vindle::test {

class Sample : public LevelObjectBase {
public:
    float speed = 1.5f;
    bool slowTime = true;
    Heading heading = Heading::Down;
    eng::Vec3 direction{0, 1, 0};
    std::string text;

    // This and the two counters are left out of kMembers, so they are neither read from nor
    // written to a record. A test sets scalable to choose what CanBeScaled answers.
    bool scalable = true;
    int parsed = 0;
    int postLoads = 0;

    void ParseParameters() override {
        ++parsed;
        ReadSerializedParameters();
    }
    void PostLevelLoad() override { ++postLoads; }
    bool CanBeScaled() const override { return scalable; }
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    const GlobalGameData* Tuning() const { return GameData(); }
    CoreGameController* Hub() const { return coreGameController.Get(); }

    static constexpr auto kMembers =
        eng::Members(eng::Member("Speed", &Sample::speed).Default(1.5f),
                     eng::Member("SlowTime", &Sample::slowTime).Default(true),
                     eng::Member("Heading", &Sample::heading).Default(Heading::Down),
                     eng::Member("Direction", &Sample::direction).Default(eng::Vec3(0, 1, 0)),
                     eng::Member("Text", &Sample::text).Default(""));
    // Binds the virtual call to this class's own table; a subclass with further fields needs its
    // own override.
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Sample>();
    }
};

class Span : public PairedLevelObject {
public:
    float width = 1;

    void ParseParameters() override {
        // This override replaces the paired parsing, so it has to be called by name or that step
        // would be lost.
        PairedLevelObject::ParseParameters();
        ReadSerializedParameters();
    }
    eng::Transform& FirstObject() const override { return End("First"); }
    eng::Transform& SecondObject() const override { return End("Second"); }
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}

    static constexpr auto kMembers = eng::Members(eng::Member("Width", &Span::width).Default(1.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<Span>();
    }

private:
    // Searches by name on each call and dereferences the result directly, so both children must
    // exist before an end is asked for.
    eng::Transform& End(std::string_view name) const { return *GetTransform().Find(name); }
};

class CountingBehavior : public LevelObjectBehaviorBase {
public:
    int resets = 0;
    float movementSpeed = 0;
    void ResetBehavior() override { ++resets; }

    static constexpr auto kMembers =
        eng::Members(eng::Member("MovementSpeed", &CountingBehavior::movementSpeed).Default(0.0f));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<CountingBehavior>();
    }
};

/// A record at `position` with the given parameters (a JSON object text, or "" for none).
inline LevelObjectData Record(std::string_view parameters = "",
                              std::optional<TransformData> placement = std::nullopt) {
    LevelObjectData data;
    data.name = "Sample";
    data.transformData = placement;
    // Empty text is not valid JSON, so it skips the parser and leaves parameters as a new record
    // has them.
    if (!parameters.empty())
        data.parameters = eng::Json::parse(parameters);
    return data;
}

}  // namespace vindle::test
