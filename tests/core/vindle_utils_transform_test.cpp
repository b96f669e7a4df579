// The transform helpers of VindleUtils.

#include <gtest/gtest.h>

#include <cmath>

#include "core/vindle_utils.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace {

namespace VU = vindle::VindleUtils;
using eng::Vec3;

class TransformUtils : public ::testing::Test {
protected:
    eng::Engine engine;
    // A child under a moved parent, so world and local differ.
    eng::Transform& parent = eng::CreateObject("Parent").GetTransform();
    eng::Transform& child = eng::CreateObject("Child", &parent).GetTransform();

    TransformUtils() {
        parent.SetPosition({10, 20, 5});
        child.SetLocalPosition({1, 2, 3});
    }
};

TEST_F(TransformUtils, PositionWithNewZIsTheWorldPosition) {
    EXPECT_EQ(VU::GetPositionWithNewZ(child, -1), Vec3(11, 22, -1));
}

TEST_F(TransformUtils, ComparePositionsWithoutZLooksAtWorldXYOnly) {
    struct Case {
        Vec3 position;
        bool same;
    };
    const Case cases[] = {
        {{11, 22, 8}, true},                              // z is ignored
        {{11.000001f, 22, 8}, true},                      // well inside 0.00001
        {{11.0001f, 22, 8}, false},                       // outside it
        {{11, 21.9999f, 0}, false},  {{1, 2, 3}, false},  // the local position is not the world one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        EXPECT_EQ(VU::ComparePositionsWithoutZ(child, c.position), c.same);
    }
}

TEST_F(TransformUtils, ZRotationKeepsXYAndReadsBackInRange) {
    struct Case {
        float set, read;
    };
    const Case cases[] = {
        {90, 90}, {-90, 270}, {360, 0}, {725, 5}, {-0.00001f, 0}, {359.5f, 359.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        child.SetEulerAngles({30, 40, 0});
        VU::SetZRotation(child, c.set);
        const float z = VU::GetZRotation(child);
        EXPECT_GE(z, 0.0f);
        EXPECT_LT(z, 360.0f);
        // Equal up to float noise, allowing for the wrap at 0/360.
        EXPECT_NEAR(std::remainder(z - c.read, 360.0f), 0.0f, 1e-3f);
        const Vec3 angles = child.EulerAngles();
        EXPECT_NEAR(angles.x, 30, 1e-3f);
        EXPECT_NEAR(angles.y, 40, 1e-3f);
    }
}

TEST_F(TransformUtils, ZRotationIsTheWorldAngle) {
    parent.SetEulerAngles({0, 0, 100});
    VU::SetZRotation(child, 30);
    EXPECT_NEAR(VU::GetZRotation(child), 30, 1e-3f);
    EXPECT_NEAR(child.LocalEulerAngles().z, 290, 1e-3f);
}

}  // namespace

namespace {

// A laser beam's collider spans its two ends, which live under a parent that may be turned.
TEST_F(TransformUtils, StretchColliderSpansTheTwoEndsInLocalSpace) {
    engine.AddSystem<eng::PhysicsWorld>();
    struct Case {
        Vec3 start, end;
        float width, angle;  // angle: world z of the direction from end to start, in [0, 360)
    };
    const Case cases[] = {
        {{-2, 0, 0}, {2, 0, 0}, 4, 180},
        {{2, 2, 5}, {0, 0, -5}, std::sqrt(8.0f), 45},  // z of the ends is ignored
        {{0, 0, 0}, {0, 3, 0}, 3, 270},
        {{1, 1, 0}, {1, 1, 0}, 0, 0},  // ends on each other: no direction, no turn
    };
    for (const Case& c : cases) {
        eng::SceneObject& beam = eng::CreateObject("Beam", &parent);
        auto& box = beam.AddComponent<eng::BoxCollider2D>();
        box.SetSize({1, 0.25f});
        eng::Transform& a = eng::CreateObject("Start", &parent).GetTransform();
        eng::Transform& b = eng::CreateObject("End", &parent).GetTransform();
        a.SetLocalPosition(c.start);
        b.SetLocalPosition(c.end);

        VU::StretchColliderBetween(box, a, b, parent);

        EXPECT_NEAR(box.Size().x, c.width, 1e-5f);
        EXPECT_FLOAT_EQ(box.Size().y, 0.25f);
        const Vec3 mid = beam.GetTransform().LocalPosition();
        EXPECT_NEAR(mid.x, (c.start.x + c.end.x) / 2, 1e-5f);
        EXPECT_NEAR(mid.y, (c.start.y + c.end.y) / 2, 1e-5f);
        EXPECT_EQ(mid.z, 0.0f);
        EXPECT_NEAR(beam.GetTransform().EulerAngles().z, c.angle, 1e-3f);
    }
}

}  // namespace
