// The transform helpers of VindleUtils.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/engine.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "play/vindle_utils.hpp"

namespace {

namespace VU = vindle::VindleUtils;
using eng::Vec3;

// Checks the helpers that replace or ignore z and that set and read the z rotation, using a child
// whose parent is moved or turned. A helper that worked on local values would give a different
// answer and fail. With the parent unturned, the child stands at world (10, 20, 5) + (1, 2, 3) =
// (11, 22, 8), which the expected positions rest on.
class TransformUtils : public ::testing::Test {
protected:
    // Declared before the two transforms because members are built in order, so the engine is up
    // when CreateObject runs.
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
    // The row with -0.00001 is the hard one: adding 360 to it in float rounds to exactly 360,
    // which the range check below refuses.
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
    // The parent already turns by 100, so the local angle is 30 - 100 = -70, read back as 290.
    EXPECT_NEAR(child.LocalEulerAngles().z, 290, 1e-3f);
}

}  // namespace
