// Placing a transform from a level record and capturing one back.

#include <gtest/gtest.h>

#include "core/level_data.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace {

using eng::Vec3;
using vindle::TransformData;

class TransformDataTest : public ::testing::Test {
protected:
    // Must stay the first member: members are built in this order, so the engine exists before the
    // objects, and the holder before the object that names it as parent.
    eng::Engine engine;
    // Pooled objects sit under a holder; give it an offset so world and local differ.
    eng::Transform& holder = eng::CreateObject("Holder").GetTransform();
    eng::Transform& object = eng::CreateObject("Object", &holder).GetTransform();

    TransformDataTest() { holder.SetPosition({100, 0, 2}); }
};

TEST_F(TransformDataTest, CaptureIsWorldPoseWithAnglesInRangeAndLocalScale) {
    object.SetPosition({3, 4, -1});
    object.SetEulerAngles({0, 0, -90});
    object.SetLocalScale({2, 2, 1});

    const TransformData data = TransformData::GetFromTransform(object);
    // The holder is at (100, 0, 2), so a local capture would give (-97, 4, -3) instead.
    EXPECT_EQ(data.position, Vec3(3, 4, -1));
    EXPECT_NEAR(data.rotation.z, 270, 1e-3f);
    EXPECT_EQ(data.scale, Vec3(2, 2, 1));
}

TEST_F(TransformDataTest, ApplyKeepsTheOwnZAndTheScaleWhenNotScalable) {
    object.SetPosition({0, 0, -1});
    // The fields are position, scale, rotation, in that order.
    const TransformData data{{5, 6, 40}, {3, 3, 3}, {0, 0, 45}};

    data.ApplyTransform(object, false);
    // x and y come from the record; its z of 40 is dropped and the object stays at -1.
    EXPECT_EQ(object.Position(), Vec3(5, 6, -1));
    EXPECT_NEAR(object.EulerAngles().z, 45, 1e-3f);
    EXPECT_EQ(object.LocalScale(), Vec3(1, 1, 1));

    data.ApplyTransform(object, true);
    EXPECT_EQ(object.LocalScale(), Vec3(3, 3, 3));
}

TEST_F(TransformDataTest, CaptureThenApplyRestoresThePlacement) {
    object.SetPosition({-2.5f, 31, -1});
    object.SetEulerAngles({0, 180, 300});
    object.SetLocalScale({0.5f, 1.5f, 1});
    const TransformData data = TransformData::GetFromTransform(object);

    eng::Transform& copy = eng::CreateObject("Copy", &holder).GetTransform();
    // Applying never sets z, so the copy needs the same -1 beforehand or the position comparison
    // would fail.
    copy.SetPosition({0, 0, -1});
    data.ApplyTransform(copy, true);
    EXPECT_EQ(copy.Position(), object.Position());
    EXPECT_EQ(copy.Rotation(), object.Rotation());
    EXPECT_EQ(copy.LocalScale(), object.LocalScale());
}

}  // namespace
