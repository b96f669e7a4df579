/*
 * Steps sequences through simulated frames and compares the transform they drive, and the order of
 * their callbacks, with a timeline worked out by hand. A test builds a chain from NewSequence,
 * advances it with Frames, then reads the shared transform and the events list that callbacks from
 * Note append to. The cases run from laying children out in time, through ownership, looping and
 * early ending, to a routine that waits for a sequence. Times are given in seconds and turned into
 * frame counts by FramesFor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/tween.hpp"
#include "engine/anim/tween_system.hpp"
#include "engine/scene/time.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

using namespace eng;
using eng::test::AnimTest;
using eng::test::FramesFor;
using eng::test::Host;

namespace {

class SequenceTest : public AnimTest {
protected:
    // The transform is made in the constructor because t is a reference and has to be bound there.
    SequenceTest() : t(Make()) {}
    Transform& t;
    std::vector<std::string> events;
    // The closure owns its copy of the text but reaches events through this, so it must not run
    // after the fixture is gone.
    auto Note(std::string what) {
        return [this, what = std::move(what)] { events.push_back(what); };
    }
};

}  // namespace

TEST_F(SequenceTest, AppendJoinAndInsertPlaceTheirTweens) {
    float calledAt = -1;
    // Neither Join nor Insert moves the point where the next Append goes, as both end before the
    // last appended tween does. The interval therefore runs from 1 to 1.25, and the callback sits
    // at 1.25.
    Sequence seq = NewSequence()
                       .Append(DOLocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear))    // 0 to 0.5
                       .Join(DOLocalMoveY(t, 2, 0.25f).SetEase(Ease::Linear))     // 0 to 0.25
                       .Append(DOLocalMoveX(t, 3, 0.5f).SetEase(Ease::Linear))    // 0.5 to 1
                       .Insert(0.25f, DOScale(t, 2, 0.5f).SetEase(Ease::Linear))  // 0.25 to 0.75
                       .AppendInterval(0.25f)
                       .AppendCallback([&] { calledAt = Time::TimeSinceStart(); })
                       .OnComplete(Note("complete"));

    // At 0.25 the x move is half done, the shorter y move has landed, and the inserted scale is
    // only now due, so it still reads 1.
    Frames(FramesFor(0.25f));
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(t.LocalPosition().y, 2.0f);
    EXPECT_EQ(t.LocalScale().x, 1.0f);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_NEAR(t.LocalScale().x, 1.5f, 1e-5f);
    Frames(FramesFor(0.25f));
    // The second move read its start (1) when the play head reached it, not when it was made.
    EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_EQ(t.LocalScale().x, 2.0f);
    // At 1 the tweens are finished, but the trailing interval still holds the sequence open and
    // the callback back.
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.LocalPosition().x, 3.0f);
    EXPECT_EQ(calledAt, -1);
    EXPECT_TRUE(seq.IsPlaying());
    Frames(FramesFor(0.25f));
    EXPECT_EQ(calledAt, 1.25f);
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, NestedTweensLiveAndDieWithTheirSequence) {
    Tween move = DOLocalMoveX(t, 1, 0.5f).OnComplete(Note("move done"));
    Sequence seq = NewSequence().Append(move).Append(DOScale(t, 2, 0.5f));
    Frames(FramesFor(0.75f));
    EXPECT_EQ(events, std::vector<std::string>{"move done"});
    EXPECT_TRUE(move.IsActive());  // finished, but its sequence may still need it
    // The kill comes at 0.75, half way through the scale. It must take the finished move along
    // too, or the active count below would not reach zero.
    seq.Kill();
    EXPECT_FALSE(move.IsActive());
    Frames(FramesFor(0.5f));
    EXPECT_LT(t.LocalScale().x, 2.0f);
    EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}

// Three refusals are provoked in turn: a child that already has an owner, a sequence appended to
// itself, and an append after playback began. Each logs one error and leaves the tweens already
// placed as they were.
TEST_F(SequenceTest, RefusesTweensItCannotOwn) {
    Tween move = DOLocalMoveX(t, 1, 0.5f);
    Sequence first = NewSequence().Append(move);
    Sequence second = NewSequence().Append(move);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "already in a sequence"), 1);
    second.Append(second);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "the sequence itself"), 1);
    // These frames set the first sequence going, which is what makes the next Append come too
    // late.
    Frames(2);
    Tween late = DOScale(t, 2, 1);
    first.Append(late);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "begun playing"), 1);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(late.IsPlaying());  // refused, it plays on its own
}

TEST_F(SequenceTest, RestartLoopsReplayChildrenAndCallbacks) {
    Sequence seq = NewSequence()
                       .AppendCallback(Note("start"))
                       .Append(DOLocalMoveX(t, 1, 0.25f).SetEase(Ease::Linear))
                       .AppendCallback(Note("end"))
                       .SetLoops(2)
                       .OnComplete(Note("complete"));
    // One pass lasts 0.25, so this stops two frames into the second. The child must start over
    // from 0 instead of staying at the 1 it reached.
    Frames(FramesFor(0.25f) + 2);
    EXPECT_NEAR(t.LocalPosition().x, 2 * eng::test::kFrame / 0.25f, 1e-5f);  // from 0 again
    Frames(FramesFor(0.25f));
    // Callbacks placed on the timeline fire once per pass, while OnComplete waits for the last
    // pass.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end", "start", "end", "complete"}));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, YoyoSequenceComesBack) {
    NewSequence()
        .Append(DOLocalMoveX(t, 1, 0.25f).SetEase(Ease::Linear))
        .Append(DOLocalMoveY(t, 1, 0.25f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    // The forward leg takes 0.5: x first, then y. At 0.75 the way back has undone y only, and x
    // follows in the last quarter second.
    Frames(FramesFor(0.75f));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);  // back through y first
    EXPECT_EQ(t.LocalPosition().y, 0.0f);
    Frames(FramesFor(0.25f));
    EXPECT_TRUE(ExactlyEqual(t.LocalPosition(), Vec3{}));
}

TEST_F(SequenceTest, KillingANestedTargetLeavesTheRestPlaying) {
    Transform& other = Make("Other");
    NewSequence()
        .Append(DOLocalMoveX(other, 1, 0.25f))
        .Join(DOLocalMoveX(t, 1, 0.25f))
        .Append(DOLocalMoveY(t, 1, 0.25f))
        .OnComplete(Note("complete"));
    Frames(2);
    // Only the child aimed at the other transform counts; the sequence and its remaining children
    // do not match.
    EXPECT_EQ(KillTweensOf(other), 1);
    const float stoppedAt = other.LocalPosition().x;
    // Likely in the killed tween's slot: the sequence must not take it for its own.
    Tween fresh = DOLocalMoveZ(other, 4, 1).SetEase(Ease::Linear);
    // The fresh tween covers 4 in 1 s, so 0.5 s must bring it to exactly half, 2. A sequence still
    // driving that slot would disturb this value.
    Frames(FramesFor(0.5f));
    EXPECT_EQ(other.LocalPosition().x, stoppedAt);
    EXPECT_NEAR(other.LocalPosition().z, 2.0f, 1e-5f);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_EQ(t.LocalPosition().y, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

TEST_F(SequenceTest, NestedSequencesAndCompleteRunEverythingToTheEnd) {
    Sequence inner = NewSequence()
                         .Append(DOLocalMoveX(t, 1, 0.5f))
                         .AppendCallback(Note("inner callback"))
                         .OnComplete(Note("inner complete"));
    Sequence outer = NewSequence()
                         .AppendInterval(0.5f)
                         .Append(inner)
                         .Append(DOLocalMoveY(t, 2, 0.5f))
                         .OnComplete(Note("outer complete"));
    // The inner sequence spans 0.5 to 1 of the outer one, so 0.75 falls in the middle of its move,
    // before its callback.
    Frames(FramesFor(0.75f));
    EXPECT_GT(t.LocalPosition().x, 0.0f);
    EXPECT_TRUE(events.empty());
    // Complete plays out what is left in timeline order: the inner callback, the inner completion,
    // then the outer one. The y move, not yet begun, still has to land on its target.
    outer.Complete();
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_EQ(t.LocalPosition().y, 2.0f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"inner callback", "inner complete", "outer complete"}));
    EXPECT_FALSE(inner.IsActive());
}

namespace {

// The joined moves last 0.25 and 0.35, so the longer one decides when the wait ends. Both
// references must outlive the routine, which uses them after it resumes.
Routine PlayInTurn(Transform& t, std::vector<std::string>& events) {
    co_await NewSequence()
        .Append(DOLocalMoveX(t, 1, 0.25f))
        .Join(DOLocalMoveY(t, 1, 0.35f))
        .WaitForCompletion();
    events.push_back("both moved at " + std::to_string(FramesFor(Time::TimeSinceStart())));
}

}  // namespace

TEST_F(SequenceTest, RoutineAwaitsAWholeSequence) {
    auto& host = t.GetSceneObject().AddComponent<Host>();
    host.StartRoutine(PlayInTurn(t, events));
    Frames(FramesFor(0.5f));
    // Done in the animate phase of frame 23 (past 0.35 s), seen by the routine in the next one.
    EXPECT_EQ(events, std::vector<std::string>{"both moved at 24"});
}
