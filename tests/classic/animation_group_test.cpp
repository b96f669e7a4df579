#include "classic/animation_group.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/world.hpp"

using namespace vindle::classic;

namespace {

constexpr float kFrame = 1.0f / 64.0f;

/// Writes down, with the frame, every trigger its animator is given and every message it gets.
struct Journal {
    std::vector<std::string> lines;
    int frame = 0;
    void Note(const std::string& what) { lines.push_back(std::to_string(frame) + " " + what); }
};

/// Stands where the animators of a group's objects stand: its "Show" and "Hide" states play
/// clips whose event at time 0 writes to the journal.
class Piece : public eng::Component, public eng::MessageReceiver {
public:
    Journal* journal = nullptr;
    void Shown() { journal->Note(Name() + " shown"); }
    void Hidden() { journal->Note(Name() + " hidden"); }
    const eng::MessageTable& Messages() const override {
        static constexpr eng::MessageTable::Entry entries[] = {
            eng::Message<&Piece::Shown>("Shown"),
            eng::Message<&Piece::Hidden>("Hidden"),
        };
        static constexpr eng::MessageTable table{entries};
        return table;
    }
};

/// The controller's side: takes the end messages, with or without their value.
class Receiver : public eng::Component, public eng::MessageReceiver {
public:
    Journal* journal = nullptr;
    std::function<void()> onEnd;
    void End() {
        journal->Note("End");
        if (onEnd)
            onEnd();
    }
    void EndWith(bool value) {
        journal->Note(std::string("EndWith ") + (value ? "true" : "false"));
    }
    const eng::MessageTable& Messages() const override {
        static constexpr eng::MessageTable::Entry entries[] = {
            eng::Message<&Receiver::End>("End"),
            eng::Message<&Receiver::EndWith>("EndWith"),
        };
        static constexpr eng::MessageTable table{entries};
        return table;
    }
};

class AnimationGroupTest : public ::testing::Test {
protected:
    AnimationGroupTest() {
        for (const char* name : {"Shown", "Hidden"}) {
            eng::AnimationClip clip(std::string("Test_") + name);
            eng::AnimationEvent event;
            event.functionName = name;
            clip.AddEvent(event);
            eng::AnimationClips::Register(std::move(clip));
        }
        eng::SceneObject& r = eng::CreateObject("Control");
        receiver = &r.AddComponent<Receiver>();
        receiver->journal = &journal;
        timeline = &eng::CreateObject("Timeline").AddComponent<AnimationGroupController>();
        timeline->SetReceivers(&r, &r);
    }

    eng::Animator* MakePiece(const std::string& name) {
        eng::SceneObject& object = eng::CreateObject(name);
        object.AddComponent<Piece>().journal = &journal;
        auto& animator = object.AddComponent<eng::Animator>();
        animator.AddState("Idle", std::shared_ptr<const eng::AnimationClip>());
        animator.AddState("Show", eng::AnimationClips::Find("Test_Shown"));
        animator.AddState("Hide", eng::AnimationClips::Find("Test_Hidden"));
        animator.AddTransition(eng::Animator::kAnyState, "Show", "Show");
        animator.AddTransition(eng::Animator::kAnyState, "Hide", "Hide");
        return &animator;
    }
    AnimationGroupRef Group(float in, float out, bool removable, const std::string& piece) {
        auto group = std::make_shared<AnimationGroup>(in, out, removable);
        if (!piece.empty())
            group->AddAnimation(MakePiece(piece));
        return group;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++journal.frame;
            engine.Frame(kFrame);
        }
    }

    eng::LogCapture log;
    eng::Engine engine;
    Journal journal;
    Receiver* receiver = nullptr;
    AnimationGroupController* timeline = nullptr;
};

}  // namespace

// The order of one run: groups in list order as their times come, a group at the run's length in
// the same frame as the end message and before it. The journal shows a group's animators acting
// in the frame's animation phase, after the frame's updates, so an end message sent in a frame
// is written before the pictures of that frame; the receiver checks that every group had already
// acted when the message came.
TEST_F(AnimationGroupTest, RunsShowGroupsAtTheirTimesThenSendTheEndMessage) {
    struct Case {
        const char* name;
        AnimationType type;
        std::vector<std::tuple<float, float, std::string>> groups;  // in, out, piece
        std::vector<std::string> expected;                          // frame and what
    };
    // Frames are 1/64 s: 0.25 s is frame 16, 0.5 s frame 32.
    const Case cases[] = {
        {"in-run",
         AnimationType::In,
         {{0, 0, "A"}, {0.25f, 0, "B"}, {0.5f, 0, "C"}},
         {"1 A shown", "16 B shown", "32 End", "32 C shown"}},
        {"out-run",
         AnimationType::Out,
         {{0, 0.5f, "A"}, {0, 0.25f, "B"}, {0, 0, "C"}},
         {"1 C hidden", "16 B hidden", "32 End", "32 A hidden"}},
        {"two groups at the length, in list order",
         AnimationType::In,
         {{0.25f, 0, "A"}, {0.25f, 0, "B"}},
         {"16 End", "16 A shown", "16 B shown"}},
        {"never shown, never lengthens",
         AnimationType::In,
         {{-1, 0, "A"}, {0.25f, 0, "B"}},
         {"16 End", "16 B shown"}},
        {"no groups ends at once", AnimationType::In, {}, {"1 End"}},
        {"only negative times", AnimationType::Out, {{0, -1, "A"}}, {"1 End"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        journal.frame = 0;
        timeline->Clear();
        timeline->SetMethodNames("End", "End");
        std::vector<AnimationGroupRef> groups;
        for (const auto& [in, out, piece] : c.groups) {
            groups.push_back(Group(in, out, true, piece));
            timeline->AddAnimationGroup(groups.back());
        }
        bool allActed = false;
        receiver->onEnd = [&] {
            allActed = true;
            for (const AnimationGroupRef& g : groups) {
                const bool never = (c.type == AnimationType::In ? g->timeIn : g->timeOut) < 0;
                allActed =
                    allActed && (never || (c.type == AnimationType::In ? g->showed : g->hided));
            }
        };
        timeline->StartTimer(c.type);
        Frames(40);
        EXPECT_EQ(journal.lines, c.expected);
        EXPECT_TRUE(allActed);
        EXPECT_FALSE(timeline->isStart);
        EXPECT_EQ(timeline->timer, 0.0f);
    }
}

TEST_F(AnimationGroupTest, GroupTimesAtAddingSetTheLengthsOnce) {
    // A group of (0.3, 0.2) in a timeline of (0.7, 0.6): shown at the first frame from 0.3 s,
    // hidden at 0.2 s, the ends at 0.7 and 0.6 s.
    auto group = Group(0.3f, 0.2f, false, "Peg");
    timeline->SetMethodNames("End", "End");
    timeline->AddAnimationGroup(group).AddAnimationGroup(Group(0.7f, 0.6f, false, ""));
    timeline->AddAnimationGroup(group);  // again: one entry, same lengths
    EXPECT_EQ(timeline->animationGroups.size(), 2u);
    EXPECT_EQ(timeline->overTimeIn, 0.7f);
    EXPECT_EQ(timeline->overTimeOut, 0.6f);
    group->timeIn = 5;  // later changes do not lengthen the run
    group->timeIn = 0.3f;

    timeline->StartTimer(AnimationType::In);
    Frames(50);
    // 0.3 s falls between frames 19 (0.297) and 20 (0.3125); 0.7 s between 44 and 45.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"20 Peg shown", "45 End"}));
    journal.lines.clear();
    journal.frame = 0;
    timeline->StartTimer(AnimationType::Out);
    Frames(50);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"13 Peg hidden", "39 End"}));
}

TEST_F(AnimationGroupTest, ShownAndHiddenFlagsAreSharedAcrossTimelines) {
    auto shared = Group(0, 0, false, "Bar");
    auto& other = eng::CreateObject("Other").AddComponent<AnimationGroupController>();
    timeline->AddAnimationGroup(shared);
    other.AddAnimationGroup(shared);
    timeline->StartTimer(AnimationType::In);
    Frames(2);
    other.StartTimer(AnimationType::In);  // already shown: not again
    Frames(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"1 Bar shown"}));
    shared->Hide();
    other.StartTimer(AnimationType::Out);  // already hidden: not again
    Frames(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"1 Bar shown", "5 Bar hidden"}));
}

TEST_F(AnimationGroupTest, AGroupNeverHiddenKeepsShowing) {
    auto logo = Group(0, -1, false, "Logo");
    timeline->AddAnimationGroup(logo);
    timeline->StartTimer(AnimationType::In);
    Frames(2);
    timeline->StartTimer(AnimationType::Out);
    Frames(4);
    logo->Hide();
    Frames(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"1 Logo shown"}));
    EXPECT_TRUE(logo->showed);
}

TEST_F(AnimationGroupTest, ClearingDestroysOnlyRemovableGroupsObjects) {
    auto removable = Group(0, 0, true, "Ball");
    auto kept = Group(0, 0, false, "Bar");
    eng::Animator* ball = removable->At(0);
    eng::Animator* barAnimator = kept->At(0);
    eng::Ref<eng::SceneObject> ballObject(&ball->GetSceneObject());
    eng::Ref<eng::SceneObject> barObject(&barAnimator->GetSceneObject());
    timeline->SetMethodNames("End", "End").SetValues(true, false);
    timeline->AddAnimationGroup(removable).AddAnimationGroup(kept);
    timeline->StartTimer(AnimationType::In);
    timeline->Clear();
    EXPECT_FALSE(ballObject);
    EXPECT_TRUE(barObject);
    EXPECT_EQ(removable->Count(), 0u);
    EXPECT_EQ(kept->Count(), 1u);
    EXPECT_TRUE(timeline->animationGroups.empty());
    EXPECT_FALSE(timeline->isStart);
    // What it sends, and to whom, stays; the kept group can be added again.
    EXPECT_EQ(timeline->methodNameIn, "End");
    EXPECT_EQ(timeline->valueIn, std::optional<bool>(true));
    timeline->AddAnimationGroup(kept);
    EXPECT_EQ(timeline->animationGroups.size(), 1u);
}

TEST_F(AnimationGroupTest, AMissingOrDestroyedAnimatorIsNamedNotRead) {
    auto group = Group(0, 0, false, "Peg");
    group->AddAnimation(nullptr);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "null animation"), 1);
    EXPECT_EQ(group->Count(), 2u);
    eng::Destroy(group->At(0)->GetSceneObject());
    group->Show();
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "Peg"), 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Info, "null animation"), 2);
    EXPECT_TRUE(group->showed);
}

TEST_F(AnimationGroupTest, TimeScaleZeroHoldsARun) {
    timeline->SetMethodNames("End", "End");
    timeline->AddAnimationGroup(Group(0, 0, false, "A"));
    timeline->AddAnimationGroup(Group(0.25f, 0, false, ""));
    timeline->StartTimer(AnimationType::In);
    Frames(4);
    eng::Time::SetTimeScale(0);
    Frames(100);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"1 A shown"}));
    eng::Time::SetTimeScale(1);
    Frames(12);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"1 A shown", "116 End"}));
}

TEST_F(AnimationGroupTest, EndMessageNeedsBothReceiverAndName) {
    timeline->AddAnimationGroup(Group(0, 0, false, ""));
    timeline->SetMethodNames("", "End");
    timeline->StartTimer(AnimationType::In);  // a receiver, no name
    Frames(2);
    timeline->SetReceivers(nullptr, nullptr).SetMethodNames("End", "End");
    timeline->StartTimer(AnimationType::Out);  // a name, no receiver
    Frames(2);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(timeline->isStart);
}

TEST_F(AnimationGroupTest, EndMessageCarriesItsValue) {
    timeline->SetMethodNames("EndWith", "EndWith").SetValues(true, false);
    timeline->StartTimer(AnimationType::In);
    Frames(1);
    timeline->StartTimer(AnimationType::Out);
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"1 EndWith true", "2 EndWith false"}));
}

TEST_F(AnimationGroupTest, ADirectionChangeKeepsTheTimer) {
    timeline->SetMethodNames("End", "End");
    timeline->AddAnimationGroup(Group(0.5f, 0.5f, false, "A"));
    timeline->StartTimer(AnimationType::In);
    Frames(16);  // 0.25 s in
    timeline->StartTimer(AnimationType::Out);
    Frames(16);  // the out-run ends at 0.5 s of the same timer
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"32 End", "32 A hidden"}));
}

TEST_F(AnimationGroupTest, TheReceiverMayClearAndRestartTheSenderInItsMessage) {
    // As the next level's build does: it clears the timeline that sent it and starts it again.
    auto first = Group(0, 0.1f, true, "Old");
    eng::Ref<eng::SceneObject> old(&first->At(0)->GetSceneObject());
    timeline->SetMethodNames("End", "End");
    timeline->AddAnimationGroup(first);
    int ends = 0;
    receiver->onEnd = [&] {
        if (++ends > 1)
            return;
        timeline->Clear();
        timeline->AddAnimationGroup(Group(0.25f, 0, true, "New"));
        timeline->StartTimer(AnimationType::In);
    };
    timeline->StartTimer(AnimationType::Out);
    Frames(30);
    EXPECT_FALSE(old);
    // Whether the old piece's picture still plays in its last frame is not this test's business.
    std::erase(journal.lines, "7 Old hidden");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"7 End", "23 End", "23 New shown"}));
}
