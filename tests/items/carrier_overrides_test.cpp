// What every carrier shares as a control override of the ball: met while an override of higher
// priority holds the ball, it does not take it; it either waits on the ball's stack and runs
// once the other is done, or, as the fan and the cannon do, is spent at once.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/world.hpp"
#include "items/jet_pack.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

/// An override above every carrier, holding the ball without physics until told it is done.
class Holder final : public eng::Component, public BallControlOverrideBase {
public:
    bool finished = false;

    BallControlOptions ControlOptions() const override {
        return BallControlOptions::DisablePhysics;
    }
    bool IsFinished() const override { return finished; }
    int Priority() const override { return 10; }
};

using CarrierOverrideTest = ItemsTest;

TEST_F(CarrierOverrideTest, UnderAHigherOverrideACarrierWaitsOrIsSpent) {
    struct Case {
        const char* name;
        const char* parameters;
        float x, y;  // where the ball meets it
        bool spent;  // finished on arrival instead of waiting
    };
    const Case cases[] = {
        {"Fan", R"({"SecondObject": "0,6,0"})", 0, 1, true},
        {"Cannon", R"({"InitialZRotation": "0", "FinalZRotation": "0"})", 0, 0, true},
        {"Slingshot", "{}", 0, 0, false},
        {"Jetpack", R"({"ActiveDuration": "-1"})", 0, 0, false},
        {"Portal", R"({"FirstObject": "0,0,0", "SecondObject": "0,12,0", "PortalTime": "0.3"})", 0,
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewScene();
        scene().Build("[" + Object(c.name, 0, 0, c.parameters) + "]");
        Holder& holder = eng::CreateObject("Holder").AddComponent<Holder>();
        scene().ball().OverrideControl(holder);
        scene().HoldBall(c.x, c.y);
        Frames(2);
        ASSERT_EQ(scene().ball().CurrentOverride(), &holder) << "the higher one keeps the ball";
        EXPECT_EQ(scene().ball().StackedOverrideCount(), c.spent ? 0 : 1);

        holder.finished = true;
        Frames(2);
        IBallControlOverride* next = scene().ball().CurrentOverride();
        if (c.spent) {
            EXPECT_EQ(next, nullptr);
            EXPECT_TRUE(scene().player().CanControl()) << "control is back";
        } else {
            ASSERT_NE(next, nullptr) << "the waiting carrier runs";
            auto* owner = dynamic_cast<eng::Component*>(next);
            ASSERT_NE(owner, nullptr);
            EXPECT_TRUE(owner->GetSceneObject().Name().starts_with(c.name) ||
                        dynamic_cast<JetPackController*>(next))
                << owner->GetSceneObject().Name();
        }
    }
}

}  // namespace
}  // namespace vindle::test
