/*
 * Checks the shimmer, the text flash and the loading indicator over time, by stepping short fixed
 * frames and watching what is visible: position, colour and the number of running tweens. The
 * fixtures build a fresh component with its target attached and offer helpers that turn frames
 * into a hide time, a list of colour changes or the index of the lit image. Much of the file is
 * about interruption: restarting, disabling, hiding or destroying midway must leave no tween
 * running and no half-finished look behind. Times are compared within a few frame steps, because
 * effects change only on frame boundaries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/tween_system.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "fx/ui_highlights.hpp"
#include "tests/fx/effects_fixture.hpp"

namespace vindle::test {
namespace {

using eng::Color;

constexpr Color kGold{1, 0.8f, 0, 1};
// The frame length for the shimmer and flash tests. Their time tolerances are multiples of it, so
// a longer step also loosens the checks.
constexpr float kStep = 0.01f;

// No current tween system counts as zero running tweens, so the checks also hold when none exists.
int RunningTweens() {
    const eng::TweenSystem* tweens = eng::TweenSystem::Current();
    return tweens ? tweens->ActiveCount() : 0;
}

// --- the shimmer --------------------------------------------------------------------------------

class ShimmerTest : public EffectsTest {
protected:
    ShimmerTest() { Build(); }
    /// A button with a hidden highlight and the shimmer that sweeps it, freshly enabled.
    void Build() {
        eng::SceneObject& canvas = eng::CreateUiObject("Canvas");
        canvas.AddComponent<eng::Canvas>();
        eng::SceneObject& button = eng::CreateUiObject("Button", &canvas.GetTransform());
        highlight = &eng::CreateUiObject("Shine", &button.GetTransform());
        highlight->SetActive(false);
        shimmer = &button.AddComponent<UIShimmer>();
        shimmer->thisTransform = &highlight->GetTransform();
        // Adding the component may enable it before it has a highlight. Turning it off and on
        // again repeats the enabling step with the highlight in place, which is what moves it to
        // its start.
        shimmer->SetEnabled(false);
        shimmer->SetEnabled(true);
    }
    float X() const { return highlight->GetTransform().LocalPosition().x; }
    bool Shown() const { return highlight->ActiveSelf(); }
    /// Runs frames until the highlight hides or `limit` seconds pass; the time it hid (or -1).
    float RunUntilHidden(float limit = 3) {
        // Returns the clock's reading and not the time waited, so callers subtract their own
        // start. It stops at the first hidden frame, even if the highlight was never shown.
        for (float waited = 0; waited < limit; waited += kStep) {
            Frames(1, kStep);
            if (!Shown())
                return eng::Time::TimeSinceStart();
        }
        return -1;
    }

public:  // the cases' stop functions reach these
    eng::SceneObject* highlight = nullptr;
    UIShimmer* shimmer = nullptr;
};

TEST_F(ShimmerTest, EnablingPutsTheHighlightAtItsStartAndASweepEndsExactlyAtItsEndThenHides) {
    EXPECT_EQ(X(), UIShimmer::kFromX);
    const float delay = 0.5f;
    shimmer->StartShimmer(delay);
    Frames(1, kStep);
    EXPECT_FALSE(Shown()) << "hidden while it waits";
    float last = UIShimmer::kFromX;
    // Negative until the highlight is first seen, so the loop can tell waiting from having
    // finished. If it never appears, the time check below fails.
    float shownAt = -1;
    // The loop ends on the first hidden frame after a shown one. 200 frames are 2 s, well over the
    // delay and the sweep together, and stop the test from hanging.
    for (int i = 0; i < 200 && (shownAt < 0 || Shown()); ++i) {
        Frames(1, kStep);
        if (!Shown())
            continue;
        if (shownAt < 0)
            shownAt = eng::Time::TimeSinceStart();
        EXPECT_GE(X(), last) << "the sweep only moves right";
        last = X();
    }
    EXPECT_NEAR(shownAt, kStep + delay, 2 * kStep);
    EXPECT_FALSE(Shown());
    // The loop does not record the hidden frame's position, so this reads the final one, which
    // must be the end itself and not the last step before it.
    EXPECT_EQ(X(), UIShimmer::kToX) << "exactly on its end";
    EXPECT_NEAR(eng::Time::TimeSinceStart() - shownAt, UIShimmer::kSweepSeconds, 3 * kStep);
    EXPECT_EQ(RunningTweens(), 0);
}

TEST_F(ShimmerTest, ASecondSweepAskedForMidwayReplacesTheFirst) {
    shimmer->StartShimmer(0);
    // 0.2 s in, the highlight is part of the way across and the first tween is still running.
    Frames(20, kStep);
    ASSERT_TRUE(Shown());
    ASSERT_GT(X(), UIShimmer::kFromX);
    const float restart = eng::Time::TimeSinceStart();
    shimmer->StartShimmer(0.2f);
    // Checked without a frame in between: the old tween must be cancelled by the call itself, and
    // the new one must not start until its delay is over.
    EXPECT_EQ(RunningTweens(), 0) << "the first sweep's tween is gone";
    const float hidden = RunUntilHidden();
    // RunUntilHidden would return on its first frame if the highlight were hidden during the new
    // delay. The expected time therefore also requires it to stay shown from the interrupted sweep
    // until the second one ends.
    EXPECT_NEAR(hidden - restart, 0.2f + UIShimmer::kSweepSeconds, 3 * kStep);
    EXPECT_EQ(X(), UIShimmer::kToX);
    EXPECT_EQ(RunningTweens(), 0);
}

TEST_F(ShimmerTest, StoppingMidwayLeavesNoTweenAndNoHighlightBehind) {
    struct Case {
        // The stop function takes the fixture so that it can reach both the shimmer and the
        // highlight. Set destroys when it removes either of them, because the scene must then be
        // built again.
        const char* name;
        void (*stop)(ShimmerTest&);
        bool destroys;
    };
    const Case cases[] = {
        {"the component disabled", [](ShimmerTest& t) { t.shimmer->SetEnabled(false); }, false},
        {"its object hidden", [](ShimmerTest& t) { t.shimmer->GetSceneObject().SetActive(false); },
         false},
        {"its object destroyed", [](ShimmerTest& t) { eng::Destroy(t.shimmer->GetSceneObject()); },
         true},
        {"the highlight destroyed", [](ShimmerTest& t) { eng::Destroy(*t.highlight); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shimmer->StartShimmer(0);
        Frames(15, kStep);
        ASSERT_TRUE(Shown());
        c.stop(*this);
        // Gives destruction and any late tween step time to take effect before the count is read.
        Frames(2, kStep);
        EXPECT_EQ(RunningTweens(), 0);
        if (c.destroys) {
            // The old pointers no longer lead to a usable pair, so a new button and highlight
            // replace them for the next case.
            Build();
            continue;
        }
        EXPECT_FALSE(Shown());
        // Undoes either way of stopping: one case turned off the object and the other the
        // component. Both must be on for the enabling step to run.
        shimmer->GetSceneObject().SetActive(true);
        shimmer->SetEnabled(true);
        EXPECT_EQ(X(), UIShimmer::kFromX) << "back at its start when enabled again";
    }
    // Half a second is longer than one sweep, so anything left from the cases above would have had
    // time to run or complain.
    Frames(50, kStep);
    EXPECT_EQ(RunningTweens(), 0);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0);
}

TEST_F(ShimmerTest, TheHighlightDestroyedBeforeTheSweepIsReported) {
    shimmer->StartShimmer(0.1f);
    // Destroyed during the 0.1 s delay, so the loss is found only when the sweep is due to begin.
    // It must then be reported once, with no tween created.
    eng::Destroy(*highlight);
    Frames(30, kStep);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no highlight to sweep"), 1);
    EXPECT_EQ(RunningTweens(), 0);
}

// --- the flash ----------------------------------------------------------------------------------

class FlashTest : public EffectsTest {
protected:
    // One observed colour change, with its time in seconds since recording began.
    struct Change {
        float at;
        Color colour;
    };

    FlashTest() {
        eng::SceneObject& o = Object("Coins");
        text = &o.AddComponent<eng::TextRenderer>();
        text->color = kGold;
        flash = &o.AddComponent<UIFlash>();
        flash->thisText = text;
        flash->defaultColour = kGold;
    }
    /// Every colour the text takes over `seconds`, with when, the change at the call included.
    std::vector<Change> Record(float seconds, void (*act)(UIFlash&) = nullptr) {
        std::vector<Change> changes;
        // The colour is taken before act runs, so a change made by the call itself is recorded at
        // time 0.
        Color seen = text->color;
        const float start = eng::Time::TimeSinceStart();
        if (act)
            act(*flash);
        // Compares once per frame, so two changes within one frame would be recorded as one, and
        // setting the same colour again is not recorded at all.
        auto look = [&] {
            if (text->color != seen) {
                seen = text->color;
                changes.push_back({eng::Time::TimeSinceStart() - start, seen});
            }
        };
        look();
        for (float t = 0; t < seconds; t += kStep) {
            Frames(1, kStep);
            look();
        }
        return changes;
    }

    eng::TextRenderer* text = nullptr;
    UIFlash* flash = nullptr;
};

TEST_F(FlashTest, AFlashOfNChangesColourNTimesFifteenHundredthsApartAndEndsOnTheDefault) {
    struct Case {
        const char* name;
        int amount;
        Color startColour;
        std::vector<Color> colours;  // every change in order
    };
    // A flash of 3 from gold turns white at 0 s, gold at 0.15 s, white at 0.30 s and ends on gold
    // at 0.45 s, which is four visible changes. Starting from white, the first change is to the
    // default instead, so a flash of 2 gives gold, white, gold.
    const Case cases[] = {
        {"three from the default", 3, kGold, {Color::White(), kGold, Color::White(), kGold}},
        {"none from the default", 0, kGold, {}},
        {"none from white: the default at once", 0, Color::White(), {kGold}},
        {"two from white: the default first", 2, Color::White(), {kGold, Color::White(), kGold}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->color = c.startColour;
        // The action is a plain function pointer and cannot capture the case, so the amount
        // travels through the component's field.
        flash->flashCount = c.amount;
        const std::vector<Change> changes =
            Record(1, [](UIFlash& f) { f.StartFlash(f.flashCount); });
        // Stops here on a wrong count, because the loop reads both lists by the same index.
        ASSERT_EQ(changes.size(), c.colours.size());
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].colour, c.colours[i]) << "change " << i;
            // One wait apart, the ending included; a wait ends on the frame that reaches it.
            const float apart = i == 0 ? changes[0].at : changes[i].at - changes[i - 1].at;
            // A wait of 0.15 s ends on its 15th frame or, through rounding, on the 16th. Centring
            // on 0.155 with a tolerance of 0.01 accepts both and rejects 14 or 17.
            EXPECT_NEAR(apart, i == 0 ? 0 : UIFlash::kFlashSeconds + kStep / 2, kStep)
                << "change " << i;
        }
        EXPECT_EQ(text->color, kGold);
    }
}

TEST_F(FlashTest, StartingAgainRestartsTheCount) {
    flash->StartFlash(3);
    Frames(20, kStep);  // 0.2 s: white, then the default
    ASSERT_EQ(text->color, kGold);
    const std::vector<Change> changes = Record(1, [](UIFlash& f) { f.StartFlash(2); });
    // The new flash of 2 turns white at once and gold 0.15 s later. Its ending sets gold again,
    // which is no change, so two are seen and not three.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].colour, Color::White());
    EXPECT_NEAR(changes[0].at, 0, kStep);
    EXPECT_EQ(changes[1].colour, kGold);
    EXPECT_NEAR(changes[1].at, UIFlash::kFlashSeconds, 1.5f * kStep);
}

TEST_F(FlashTest, StoppingMidFlashLeavesTheDefaultColourAndNothingRunning) {
    struct Case {
        const char* name;
        void (*stop)(UIFlash&);
    };
    const Case cases[] = {
        {"reset", [](UIFlash& f) { f.ResetFlash(); }},
        {"the component disabled", [](UIFlash& f) { f.SetEnabled(false); }},
        {"its object hidden", [](UIFlash& f) { f.GetSceneObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flash->StartFlash(5);
        // Holds only because the text is gold at this point: starting from white would turn it to
        // the default first.
        ASSERT_EQ(text->color, Color::White());
        c.stop(*flash);
        EXPECT_EQ(text->color, kGold);
        text->color = Color::White();  // whatever else colours it now keeps its colour
        // A flash of 5 lasts 0.75 s and changes colour every 0.15 s, so one still running would
        // overwrite the white within these 0.6 s.
        Frames(60, kStep);
        EXPECT_EQ(text->color, Color::White());
        flash->GetSceneObject().SetActive(true);
        flash->SetEnabled(true);
        // Set after the component is back on, so that the next case starts from the default colour
        // as the check on its first flash needs.
        text->color = kGold;
    }
}

TEST_F(FlashTest, AnInterfaceTextFlashesAndWhatIsNoColourTargetIsReported) {
    eng::SceneObject& canvas = eng::CreateUiObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    eng::SceneObject& label = eng::CreateUiObject("Label", &canvas.GetTransform());
    auto& ui = label.AddComponent<eng::Text>();
    ui.color = kGold;
    auto& other = label.AddComponent<UIFlash>();
    other.thisText = &ui;
    other.defaultColour = kGold;
    other.StartFlash(1);
    EXPECT_EQ(ui.color, Color::White());
    Frames(20, kStep);
    EXPECT_EQ(ui.color, kGold);

    // A transform can be assigned to the field but has no colour to change.
    other.thisText = &label.GetTransform();
    other.StartFlash(2);
    // 0.4 s would cover both flashes, so a single error shows that the problem is not reported
    // again for each change.
    Frames(40, kStep);
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no text to flash"), 1);
}

// --- the loading indicator ----------------------------------------------------------------------

class LoadingTest : public EffectsTest {
protected:
    // The two colours differ only in alpha, so telling lit from unlit depends on comparing the
    // whole colour.
    static constexpr Color kOn{1, 1, 1, 1};
    static constexpr Color kOff{1, 1, 1, 0.25f};

    // Builds a separate indicator on its own canvas for each call, with the colours and swap time
    // set before its first frame.
    LoadingSequence& Indicator(int images, float swapTime) {
        eng::SceneObject& canvas = eng::CreateUiObject("Canvas");
        canvas.AddComponent<eng::Canvas>();
        eng::SceneObject& row = eng::CreateUiObject("Loading", &canvas.GetTransform());
        auto& loading = row.AddComponent<LoadingSequence>();
        loading.enabledColour = kOn;
        loading.disabledColour = kOff;
        loading.swapTime = swapTime;
        for (int i = 0; i < images; ++i) {
            eng::SceneObject& dot =
                eng::CreateUiObject("Dot" + std::to_string(i), &row.GetTransform());
            loading.loadingImages.emplace_back(&dot.AddComponent<eng::Image>());
        }
        return loading;
    }
    /// The one image lit, or -1 when none or more than one is.
    static int Lit(const LoadingSequence& loading) {
        int lit = -1;
        for (std::size_t i = 0; i < loading.loadingImages.size(); ++i) {
            const eng::Image* image = loading.loadingImages[i].Get();
            // A destroyed image reads as null and is passed over like an unlit one.
            if (!image || image->color == kOff)
                continue;
            // A colour that is neither of the two also gives -1, so an image left half changed
            // cannot pass as lit.
            if (image->color != kOn || lit >= 0)
                return -1;
            lit = static_cast<int>(i);
        }
        return lit;
    }
};

TEST_F(LoadingTest, FourImagesAreLitOneAfterAnotherEverySwapTime) {
    LoadingSequence& loading = Indicator(4, 0.2f);
    // Frames of 0.1 s add up to the swap time exactly.
    const int expected[] = {1, 2, 3, 0, 1, 2};
    for (int swap = 0; swap < 6; ++swap) {
        Frames(1, 0.1f);
        // Nothing is checked before the first swap, because the images may still have the colour
        // they were created with.
        if (swap > 0) {
            EXPECT_EQ(Lit(loading), expected[swap - 1]) << "between swaps " << swap;
        }
        Frames(1, 0.1f);
        EXPECT_EQ(Lit(loading), expected[swap]) << "swap " << swap;
        // Exactly zero, since the timer reaches the swap time without a remainder.
        EXPECT_EQ(loading.timer, 0);
    }
}

TEST_F(LoadingTest, NoImagesGoneImagesAndNoSwapTimeNeverStopIt) {
    struct Case {
        const char* name;
        int images;
        float swapTime;
        int destroy;  // an image destroyed first, or -1
    };
    const Case cases[] = {
        {"no images", 0, 0.2f, -1},
        {"an image gone", 3, 0.2f, 1},
        {"a swap every frame", 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingSequence& loading = Indicator(c.images, c.swapTime);
        if (c.destroy >= 0)
            eng::Destroy(*loading.loadingImages[static_cast<std::size_t>(c.destroy)]);
        // One second is about five swaps at 0.2 s, enough for three images to wrap round and for
        // the turn of the destroyed one to come up twice.
        Frames(10, 0.1f);
        // Guards the zero swap time and the empty list, where a careless division would leave the
        // timer infinite or not a number.
        EXPECT_TRUE(std::isfinite(loading.timer));
        // With no images there is no valid index, so the range is checked only when there are
        // some.
        if (c.images > 0) {
            EXPECT_GE(loading.curImage, 0);
            EXPECT_LT(loading.curImage, c.images);
        }
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace vindle::test
