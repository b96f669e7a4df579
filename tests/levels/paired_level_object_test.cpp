/*
 * Checks that resetting a paired object puts both ends at the local positions held in its
 * parameters. The fixture builds the object with its two children; Initialize then stores a record
 * and applies it, and ResetLevelObject applies it again.
 */
#include "levels/paired_level_object.hpp"

#include <gtest/gtest.h>

#include "engine/scene/world.hpp"
#include "tests/core/hub_fixture.hpp"
#include "tests/levels/level_object_fixture.hpp"

namespace {

using eng::Vec3;
using vindle::TransformData;
using vindle::test::Record;
using vindle::test::Span;

class PairedLevelObjectTest : public vindle::test::HubTest {
protected:
    // Members are built in the order they are declared: the root first, as the children need it
    // for a parent, and Span last, when both ends can be found.
    eng::SceneObject& root = eng::CreateObject("Span(Clone)");
    eng::Transform& first = eng::CreateObject("First", &root.GetTransform()).GetTransform();
    eng::Transform& second = eng::CreateObject("Second", &root.GetTransform()).GetTransform();
    Span& span = root.AddComponent<Span>();
};

TEST_F(PairedLevelObjectTest, ResetPutsTheEndsAtTheirStoredPlacesAndAMissingOneAtTheOrigin) {
    first.SetLocalPosition({7, 7, 7});
    second.SetLocalPosition({8, 8, 8});
    // FirstObject is absent, so the first end must go from 7,7,7 to the origin. The object is
    // placed at 10,20,0, which puts the second end, at local 1,2,0, at 11,22,0 in the world.
    span.Initialize(
        Record(R"({"SecondObject": "1,2,0"})", TransformData{{10, 20, 0}, {1, 1, 1}, {}}), true);

    EXPECT_EQ(first.LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(second.LocalPosition(), Vec3(1, 2, 0));
    // Relative to the object, which the base reset placed first.
    EXPECT_EQ(second.Position(), Vec3(11, 22, 0));
}

TEST_F(PairedLevelObjectTest, EveryResetRestoresTheEnds) {
    // Two components are enough for a position; the missing z reads as 0.
    span.Initialize(Record(R"({"FirstObject": "-3,0", "SecondObject": "3,0"})"), true);
    first.SetLocalPosition({0, 5, 0});
    second.SetLocalPosition({0, -5, 0});

    span.ResetLevelObject();
    EXPECT_EQ(first.LocalPosition(), Vec3(-3, 0, 0));
    EXPECT_EQ(second.LocalPosition(), Vec3(3, 0, 0));
}

}  // namespace
