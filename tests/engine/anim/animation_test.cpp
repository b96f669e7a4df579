/*
 * Plays clips on an Animation component frame by frame and checks what they write and which
 * messages they send. AnimationTest sets up one object with an Animation and a Listener; clips are
 * built in code, registered, added to the Animation and started with Play. Running frames then
 * moves clip time, which drives transforms and a Swatch through curves and calls the Listener by
 * name through its message table. The Listener appends each call to a list, so the tests can check
 * order, frame and argument together. The last test sends messages directly, with no clip
 * involved.
 */
#include "engine/anim/animation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/message_table.hpp"
#include "engine/scene/time.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

using namespace eng;
using eng::test::AnimTest;
using eng::test::FramesFor;
using eng::test::Swatch;

namespace {

// Takes every kind of argument an event can carry, and writes what it got.
class Listener : public Component, public MessageReceiver {
public:
    std::vector<std::string> heard;
    // Called from inside Ping, so while the Animation is still firing events; tests use it to
    // change playback at that point.
    std::function<void()> onPing;

    // The entry is written before the callback runs, so a callback that replays or deactivates
    // still leaves its Ping in the list. The time is turned into a frame number by rounding.
    void Ping() {
        heard.push_back("Ping@" + std::to_string(FramesFor(Time::TimeSinceStart())));
        if (onPing)
            onPing();
    }
    void Count(int n) { heard.push_back("Count " + std::to_string(n)); }
    void Scale(float f) { heard.push_back("Scale " + std::to_string(f)); }
    // Copies the text, because a string_view does not keep the sender's string alive.
    void Say(std::string_view s) { heard.push_back("Say " + std::string(s)); }

    // The table is static, so the returned reference stays valid and all listeners share it. Each
    // handler's parameter type decides which of the event's arguments it receives.
    const MessageTable& Messages() const override {
        static constexpr MessageTable::Entry entries[] = {
            Message<&Listener::Ping>("Ping"),
            Message<&Listener::Count>("Count"),
            Message<&Listener::Scale>("Scale"),
            Message<&Listener::Say>("Say"),
        };
        static constexpr MessageTable table{entries};
        return table;
    }
};

AnimationEvent Event(float time, std::string name) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(name);
    return e;
}

// A clip without curves: its length comes only from SetLength, which is all that timing and event
// tests need.
std::shared_ptr<const AnimationClip> Clip(std::string name, float length,
                                          WrapMode mode = WrapMode::Once) {
    AnimationClip clip(std::move(name));
    clip.SetLength(length);
    clip.SetWrapMode(mode);
    return AnimationClips::Register(std::move(clip));
}

class AnimationTest : public AnimTest {
protected:
    // An object with an Animation that does not play by itself, and a listener for its events.
    AnimationTest() : object(CreateObject("Board")) {
        // The components are added while the object is inactive, so enabling happens at the last
        // line, when the Animation has no clip yet to start.
        object.SetActive(false);
        animation = &object.AddComponent<Animation>();
        listener = &object.AddComponent<Listener>();
        object.SetActive(true);
    }
    SceneObject& object;
    Animation* animation;
    Listener* listener;
};

}  // namespace

TEST_F(AnimationTest, SamplesEveryPropertyAtTheKeys) {
    // Glow sits below Body, which sits below Board; clip paths start beneath the animated object,
    // so Glow is "Body/Glow".
    Transform& glow =
        CreateObject("Glow", &CreateObject("Body", &object.GetTransform()).GetTransform())
            .GetTransform();
    auto& swatch = object.AddComponent<Swatch>();
    AnimationClip clip("PopIn");
    clip.SetCurve("", AnimatedProperty::LocalScaleX, AnimationCurve::Linear(0, 0, 0.5f, 1));
    clip.SetCurve("", AnimatedProperty::LocalScaleY, AnimationCurve::Linear(0, 0, 0.5f, 2));
    clip.SetCurve("", AnimatedProperty::LocalEulerZ, AnimationCurve::Linear(0, 90, 0.5f, 0));
    clip.SetCurve("", AnimatedProperty::ColorA, AnimationCurve::Linear(0, 0, 0.5f, 1));
    clip.SetCurve("Body/Glow", AnimatedProperty::LocalPositionY,
                  AnimationCurve({{0, 1, 0, 0}, {0.25f, 3, 0, 0}, {0.5f, 1, 0, 0}}));
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Infinite tangents make this a step, off until 0.25 and on from then, with no values in
    // between.
    clip.SetCurve("Body/Glow", AnimatedProperty::Active,
                  AnimationCurve({{0, 0, kInf, kInf}, {0.25f, 1, kInf, kInf}}));
    animation->AddClip(AnimationClips::Register(std::move(clip)));
    // Values the clip does not animate get distinctive numbers, so that an unwanted write to a
    // neighbouring component would show.
    object.GetTransform().SetLocalPosition({4, 5, 6});
    glow.SetLocalPosition({7, 0, 8});

    ASSERT_TRUE(animation->Play("PopIn"));
    Frames(1);  // played before the first frame: one frame in
    // Scale x rises 1 in 0.5 s, or 2 per second, so one frame gives 2/64.
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 2 * eng::test::kFrame, 1e-5f);
    EXPECT_FALSE(glow.GetSceneObject().ActiveSelf());

    // 16 frames in all, exactly 0.25 s into the clip: half way along the lines and right on the
    // middle key of Glow's position.
    Frames(FramesFor(0.25f) - 1);
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 0.5f, 1e-5f);
    EXPECT_NEAR(object.GetTransform().LocalScale().y, 1.0f, 1e-5f);
    EXPECT_EQ(object.GetTransform().LocalScale().z, 1.0f);  // not animated: left alone
    EXPECT_NEAR(object.GetTransform().LocalEulerAngles().z, 45, 1e-3f);
    EXPECT_NEAR(swatch.color.a, 0.5f, 1e-5f);
    EXPECT_EQ(swatch.color.r, 1.0f);
    EXPECT_EQ(glow.LocalPosition().y, 3.0f);
    EXPECT_EQ(glow.LocalPosition().x, 7.0f);
    // The clip itself switched Glow off in the first frame, so curves must keep reaching an
    // inactive child or it could not come back on.
    EXPECT_TRUE(glow.GetSceneObject().ActiveSelf());

    Frames(FramesFor(0.25f));
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_TRUE(ExactlyEqual(object.GetTransform().LocalScale(), Vec3{1, 2, 1}));
    // An angle near 0 may read back as just under 360; DeltaAngle measures the short way round.
    EXPECT_NEAR(DeltaAngle(object.GetTransform().LocalEulerAngles().z, 0), 0, 1e-3f);
    EXPECT_EQ(swatch.color.a, 1.0f);
    EXPECT_EQ(glow.LocalPosition().y, 1.0f);
    EXPECT_TRUE(ExactlyEqual(object.GetTransform().LocalPosition(), Vec3{4, 5, 6}));
}

TEST_F(AnimationTest, IsPlayingFromThePlayUntilTheLength) {
    animation->AddClip(Clip("BallHit", 0.5f));
    animation->AddClip(Clip("Pulse", 0.25f));
    auto& host = object.AddComponent<eng::test::Host>();
    std::vector<std::string> seen;
    // The lambda captures nothing and takes references as parameters. Captures would live in the
    // lambda object, which is gone after this statement while the routine is still running.
    host.StartRoutine([](Animation& a, std::vector<std::string>& out) -> Routine {
        co_await NextFrame{};
        a.Play("BallHit");
        out.push_back(a.IsPlaying("BallHit") ? "playing at once" : "not yet");
        const float start = Time::TimeSinceStart();
        co_await WaitWhile([&] { return a.IsPlaying(); });
        out.push_back("ended after " + std::to_string(FramesFor(Time::TimeSinceStart() - start)));
    }(*animation, seen));
    Frames(40);
    // The clip ends in the animate phase of the 32nd frame after Play; the routine sees it in
    // the next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"playing at once", "ended after 33"}));
    // A finished clip leaves the time at its end and does not rewind to 0.
    EXPECT_EQ(animation->Time(), 0.5f);

    // Playing another clip replaces the current one, so only one of the two reports as playing.
    EXPECT_TRUE(animation->Play("Pulse"));
    EXPECT_TRUE(animation->IsPlaying("Pulse"));
    EXPECT_FALSE(animation->IsPlaying("BallHit"));
    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FALSE(animation->Play("Missing"));
    EXPECT_EQ(log.Count(LogLevel::Error, "Animation on 'Board' has no clip 'Missing'"), 1);
}

TEST_F(AnimationTest, DefaultClipPlaysOnEnableAndDeactivationStopsIt) {
    // The first clip added becomes the default, without a SetDefaultClip call.
    animation->AddClip(Clip("Idle", 1, WrapMode::Loop));
    animation->AddClip(Clip("Other", 1));
    EXPECT_FALSE(animation->IsPlaying());  // added after it was enabled
    object.SetActive(false);
    EXPECT_FALSE(animation->Play());  // nothing plays on an inactive object
    object.SetActive(true);
    EXPECT_TRUE(animation->IsPlaying("Idle"));
    Frames(FramesFor(3));
    EXPECT_TRUE(animation->IsPlaying("Idle"));  // loops for ever
    object.SetActive(false);
    EXPECT_FALSE(animation->IsPlaying());

    animation->SetDefaultClip("Other");
    // This only stops the start on activation; Play without a name still uses the default clip.
    animation->playAutomatically = false;
    object.SetActive(true);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_TRUE(animation->Play());
    EXPECT_TRUE(animation->IsPlaying("Other"));
}

TEST_F(AnimationTest, EventsFireOncePerPassAtTheirTimes) {
    AnimationClip clip("Spin");
    clip.SetLength(0.5f);
    clip.SetWrapMode(WrapMode::Loop);
    // Added out of order on purpose: events have to fire by time, not in the order they were
    // added.
    clip.AddEvent(Event(0.5f, "Ping"));
    clip.AddEvent(Event(0, "Ping"));
    clip.AddEvent(Event(0.25f, "Ping"));
    animation->AddClip(AnimationClips::Register(std::move(clip)));
    Frames(3);
    animation->Play("Spin");  // in the gap between frames 3 and 4: time 0 is frame 3's time
    // 80 frames, numbers 4 to 83, make two and a half passes. The event at time 0 belongs to frame
    // 3, but that frame was over before Play, so it is heard in frame 4.
    Frames(FramesFor(1.25f));
    // Frame numbers: 3 + the clip time in frames. A pass's end and the next one's start share
    // a frame, and each fires.
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"Ping@4", "Ping@19", "Ping@35", "Ping@35", "Ping@51",
                                        "Ping@67", "Ping@67", "Ping@83"}));
}

TEST_F(AnimationTest, EventArgumentsAndUnknownNames) {
    AnimationClip clip("Talk");
    clip.SetLength(0.25f);
    clip.SetWrapMode(WrapMode::Loop);
    // Carries an int and a float; Count takes an int, so only the 7 arrives.
    AnimationEvent count = Event(0.1f, "Count");
    count.intParameter = 7;
    count.floatParameter = 2.5f;
    AnimationEvent scale = Event(0.1f, "Scale");
    scale.floatParameter = 2.5f;
    AnimationEvent say = Event(0.2f, "Say");
    say.stringParameter = "hello";
    clip.AddEvent(count);
    clip.AddEvent(scale);
    clip.AddEvent(say);
    clip.AddEvent(Event(0.2f, "Shout"));
    animation->AddClip(AnimationClips::Register(std::move(clip)));
    animation->Play("Talk");
    // Two passes of 0.25 s. Count and Scale share a time and fire in the order they were added.
    Frames(FramesFor(0.5f));
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"Count 7", "Scale 2.500000", "Say hello", "Count 7",
                                        "Scale 2.500000", "Say hello"}));
    // Logged once, however many passes call it.
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "'Shout'"), 1);
}

TEST_F(AnimationTest, ReceiverMayReplayOrDeactivateFromInsideAnEvent) {
    AnimationClip first("First");
    first.SetLength(0.5f);
    first.AddEvent(Event(0.25f, "Ping"));
    first.AddEvent(Event(0.25f, "Count"));  // after the replay: never reached in that pass
    first.SetCurve("", AnimatedProperty::LocalPositionX, AnimationCurve::Linear(0, 0, 0.5f, 1));
    animation->AddClip(AnimationClips::Register(std::move(first)));
    AnimationClip second("Second");
    second.SetLength(0.5f);
    second.SetCurve("", AnimatedProperty::LocalPositionX, AnimationCurve::Constant(0, 0.5f, -1));
    animation->AddClip(AnimationClips::Register(std::move(second)));

    // Ping now starts Second while First is still firing its events. First's remaining events are
    // dropped, and it must not write its own pose afterwards.
    listener->onPing = [&] { animation->Play("Second"); };
    animation->Play("First");
    // 16 frames reach the Ping, and one more lets Second write its pose.
    Frames(FramesFor(0.25f) + 1);
    EXPECT_EQ(listener->heard.size(), 1u);
    EXPECT_TRUE(animation->IsPlaying("Second"));
    // Second's constant value; had First gone on playing, x would be about 0.53.
    EXPECT_EQ(object.GetTransform().LocalPosition().x, -1.0f);

    // The same position in the clip, but now the receiver deactivates the object that is being
    // animated. Only the Ping is added to the list, so the Count after it is skipped again.
    listener->onPing = [&] { object.SetActive(false); };
    animation->Play("First");
    Frames(FramesFor(0.5f));
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(listener->heard.size(), 2u);
}

TEST(MessageTable, CallsEveryComponentThatListsTheName) {
    // There is no fixture here, so the engine that CreateObject needs is a local one and must come
    // first.
    Engine engine;
    SceneObject& object = CreateObject("Receiver");
    auto& a = object.AddComponent<Listener>();
    object.AddComponent<Swatch>();  // takes no messages
    auto& b = object.AddComponent<Listener>();
    // The result is the number of components that took the message, and the second argument is the
    // int. The Swatch has no message table and is not counted.
    EXPECT_EQ(SendMessage(object, "Count", {0, 3, {}}), 2);
    EXPECT_EQ(SendMessage(object, "Say", {0, 0, "hi"}), 2);
    EXPECT_EQ(SendMessage(object, "Nobody"), 0);
    EXPECT_EQ(a.heard, (std::vector<std::string>{"Count 3", "Say hi"}));
    EXPECT_EQ(b.heard, a.heard);
    Destroy(b);
    // The destroyed listener no longer counts from the very next send, so b must not be read after
    // Destroy.
    EXPECT_EQ(SendMessage(object, "Count", {0, 1, {}}), 1);
}
