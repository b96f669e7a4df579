// Behaviours that level data attaches: the back-and-forth movement along one world axis and the
// teleport between two places, over their loops and through a reset; the closed list of names a
// level file may use; the editor's capture of a teleport's destination.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/scene_object.hpp"
#include "items/coin.hpp"
#include "items/movement_behavior.hpp"
#include "items/teleport_behavior.hpp"
#include "items/thorn.hpp"
#include "levels/level_loader.hpp"
#include "tests/items/items_fixture.hpp"

namespace vindle::test {
namespace {

// The length of one fixture frame in seconds, used to turn a duration into a number of frames.
constexpr float kStep = ItemsScene::kStep;

// Builds the behaviour array of a level record with one entry. `parameters` is pasted in
// unescaped, so it has to be a complete JSON object.
std::string Moving(std::string_view parameters) {
    return R"([{"Name": "Gameplay.LevelObjectBehaviors.MovementBehavior", "Parameters": )" +
           std::string(parameters) + "}]";
}

std::string Teleporting(std::string_view parameters) {
    return R"([{"Name": "Gameplay.LevelObjectBehaviors.TeleportBehavior", "Parameters": )" +
           std::string(parameters) + "}]";
}

class BehaviorTest : public ItemsTest {
protected:
    // Builds a level that holds a single thorn at (1, 2) and returns its transform. Each call
    // builds a new level, so callers take the new reference. The class is written vindle::Thorn
    // because this method hides its name.
    eng::Transform& Thorn(std::string_view behaviors, float zRotation = 0) {
        scene().Build("[" + Object("Thorn", 1, 2, "{}", behaviors, zRotation) + "]");
        return scene().Objects<vindle::Thorn>()[0]->GetTransform();
    }
};

TEST_F(BehaviorTest, AMovementGoesBackAndForthAlongOneWorldAxis) {
    // One way lasts distance / speed: 3 / 2 = 1.5 s to x = 1 + 3, and 2 / 1 = 2 s down to y = 2 -
    // 2. Speed 0 acts like speed 1, so a distance of 4 takes 4 s.
    struct Case {
        const char* what;
        const char* parameters;
        float zRotation;
        float seconds;  // each way
        eng::Vec2 far;  // where it is after one way
    };
    const Case cases[] = {
        {"horizontal", R"({"MovementSpeed": "2", "Distance": "3"})", 0, 1.5f, {4, 2}},
        {"vertical, negative distance: down first",
         R"({"MovementDirection": "Vertical", "MovementSpeed": "1", "Distance": "-2"})",
         0,
         2,
         {1, 0}},
        {"speed 0: each way takes distance seconds", R"({"Distance": "4"})", 0, 4, {5, 2}},
        {"vertical, turned a quarter: it keeps still",
         R"({"MovementDirection": "Vertical", "MovementSpeed": "1", "Distance": "2"})",
         90,
         2,
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Transform& t = Thorn(Moving(c.parameters), c.zRotation);
        // Rounded, not cut off, because the float quotient can fall just under a whole number and
        // would lose a frame.
        const int way = static_cast<int>(std::lround(c.seconds / kStep));
        Frames(way);
        EXPECT_NEAR(t.Position().x, c.far.x, 0.05f);
        EXPECT_NEAR(t.Position().y, c.far.y, 0.05f);
        Frames(way);
        EXPECT_NEAR(t.Position().x, 1, 0.05f) << "back";
        EXPECT_NEAR(t.Position().y, 2, 0.05f) << "back";
        // Half a way leaves the thorn in mid-course, so the reset has something to undo. If only
        // the position were reset and not the phase, the full way below would end on the way back
        // instead of at the far point.
        Frames(way / 2);
        // A reset starts it again from its place.
        scene().levels().ResetLevel(true);
        EXPECT_NEAR(t.Position().x, 1, 1e-4f);
        EXPECT_NEAR(t.Position().y, 2, 1e-4f);
        Frames(way);
        EXPECT_NEAR(t.Position().x, c.far.x, 0.05f);
    }
}

TEST_F(BehaviorTest, AnUndefinedDirectionNumberFallsBackToHorizontalWithTheCastLine) {
    eng::Transform& t = Thorn(Moving(R"({"MovementDirection": "5", "Distance": "1"})"));
    auto* movement = t.GetSceneObject().GetComponent<MovementBehavior>();
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->MovementDirection(), MovementBehavior::Direction::Horizontal);
    // Counted before the second thorn is built, so the one line belongs to the number 5. The
    // number 1 is defined and gives Vertical.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Failed to cast"), 1);
    Thorn(Moving(R"({"MovementDirection": "1", "Distance": "1"})"));
    EXPECT_EQ(scene()
                  .Objects<vindle::Thorn>()[0]
                  ->GetSceneObject()
                  .GetComponent<MovementBehavior>()
                  ->MovementDirection(),
              MovementBehavior::Direction::Vertical);
}

TEST_F(BehaviorTest, ATeleportSwitchesBetweenItsPlacesForItsDurations) {
    eng::Transform& t = Thorn(Teleporting(R"({"OnDuration": "0.11", "OffDuration": "0.05",
                        "DestinationTransform": "-3,7,5"})"));
    std::string seen;
    for (int i = 0; i < 18; ++i) {
        // The place is noted before the frame runs, so the first letter is where the level put the
        // thorn. A teleport sets positions outright, which allows exact comparison; '?' would show
        // a place in between.
        seen += t.Position().x == 1 ? 'S' : (t.Position().x == -3 ? 'D' : '?');
        EXPECT_EQ(t.Position().z, 0) << "the destination keeps the object's depth";
        Frames(1);
    }
    // 0.11 s shows as six frames at the start and 0.05 s as three at the destination. Two full
    // rounds show that the timing doesn't drift.
    EXPECT_EQ(seen, "SSSSSSDDDSSSSSSDDD");
    // Both durations 0: every frame.
    eng::Transform& fast = Thorn(Teleporting(R"({"DestinationTransform": "4,2,0"})"));
    // Neither duration is given, so both are 0 and the place changes with each frame.
    seen.clear();
    for (int i = 0; i < 6; ++i) {
        seen += fast.Position().x == 1 ? 'S' : 'D';
        Frames(1);
    }
    EXPECT_EQ(seen, "SDSDSD");
}

TEST_F(BehaviorTest, TheTeleportMarkerStandsBesideTheObjectSoASaveWritesWhereTheAuthorPutIt) {
    eng::Transform& t = Thorn(Teleporting(
        R"({"OnDuration": "0", "OffDuration": "10", "DestinationTransform": "6,9,0"})"));
    auto* teleport = t.GetSceneObject().GetComponent<TeleportBehavior>();
    ASSERT_NE(teleport, nullptr);
    // An OnDuration of 0 sends the thorn off at once, and the OffDuration of 10 s keeps it there
    // for the rest of the test.
    Frames(2);
    ASSERT_EQ(t.Position().x, 6) << "away at its destination";
    // A child would be carried along by the teleport, and its world position would no longer be
    // the authored destination.
    EXPECT_FALSE(teleport->destinationTransform->IsChildOf(t));
    // Stands in for an author dragging the marker. The save must write this new place, not the
    // 6,9,0 that was loaded.
    teleport->destinationTransform->SetPosition({5, 8, 0});
    ParameterTable written = ParameterTable::object();
    LevelLoader::UpdateParametersFromLevelObject(*teleport, written);
    EXPECT_EQ(written["DestinationTransform"], "5,8,0");
    EXPECT_EQ(written["OnDuration"], "0");
    // The marker goes with the behaviour.
    const eng::Ref<eng::Transform> marker = teleport->destinationTransform;
    scene().Build("[]");
    Frames(1);
    EXPECT_FALSE(marker);
}

TEST_F(BehaviorTest, OnlyTheTwoBehaviourNamesBuildAndNoOtherComponentIsEvenAdded) {
    for (const char* name : {"Gameplay.LevelObjectBehaviors.ScaleDownBehavior", "CircleWipe",
                             "Gameplay.LevelObjectBehaviors.Nope"}) {
        SCOPED_TRACE(name);
        const std::string behaviors =
            std::string(R"([{"Name": ")") + name + R"(", "Parameters": {}}])";
        // The throw must also take back the thorn that was being built, or a half-made object
        // would stay in the scene.
        EXPECT_THROW(scene().Build("[" + Object("Thorn", 0, 0, "{}", behaviors) + "]"),
                     std::invalid_argument);
        EXPECT_EQ(eng::FindObjectOfType<vindle::Thorn>(), nullptr) << "nothing of it is left";
    }
    EXPECT_TRUE(LevelObjectBehaviorBase::IsBehaviorName(MovementBehavior::kName));
    EXPECT_TRUE(LevelObjectBehaviorBase::IsBehaviorName(TeleportBehavior::kName));
}

}  // namespace
}  // namespace vindle::test
