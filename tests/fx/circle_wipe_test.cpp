/*
 * Drives circle wipes frame by frame in a headless engine and checks how the ring scales, thins,
 * takes its colour and hides. Fixture helpers build each wipe on an inactive object so it can be
 * set up before it wakes; activating the object starts the effect, and frames of a chosen length
 * carry it on. Radii and colours are read from the material that is drawn, while the authored one
 * is held apart to show whether it was written to. Later tests run wipes as canvas images, in
 * timed groups and through the effect manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/templates.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "feedback/particle_effect.hpp"
#include "feedback/particle_effect_manager.hpp"
#include "fx/circle_wipe.hpp"
#include "fx/circle_wipe_group.hpp"
#include "fx/effect_templates.hpp"
#include "tests/fx/effects_fixture.hpp"

namespace vindle::test {
namespace {

using eng::Color;
using eng::MaterialRef;
using eng::ShaderProperty::kBarMaxColor;
using eng::ShaderProperty::kRadius;
using ParticleEffects::ParticleEffectType;

// An exact binary fraction, so four steps add up to exactly 1 and a one-second wipe reaches its
// end on the fourth step without rounding.
constexpr float kQuarter = 0.25f;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Settings the helpers copy onto a wipe; the defaults give a one-second effect that starts as a
// full ring and ends at scale 4.
struct WipeSetup {
    // Length of the effect in seconds, despite the name, so a larger value plays slower: at 10 a
    // wipe is still growing after 0.3 s.
    float speed = 1;
    float maxScale = 4;
    bool useMaterialInstance = false;
    bool useCustomFill = false;
    // Radius the ring starts from, used only when `useCustomFill` is set.
    float customFill = 1;
};

class CircleWipeTest : public EffectsTest {
protected:
    // Makes a new material on each call, white with radius 1, so a different colour or radius
    // found on it later reveals a write, and no material state passes between cases.
    static MaterialRef RingMaterial() {
        MaterialRef m = eng::Material::Create(eng::ShaderKind::Ring, "Wipe");
        m->SetColor(kBarMaxColor, Color::White());
        m->SetFloat(kRadius, 1);
        return m;
    }

    /// An idle wipe (inactive, not yet awake) drawing with `material`.
    CircleWipe& Wipe(const MaterialRef& material, const WipeSetup& setup = {},
                     std::string name = "Wipe") {
        eng::SceneObject& o = Object(std::move(name));
        // Inactive before any component is added: the wipe must not wake until its renderer,
        // material and settings are in place. The test wakes it later with SetActive(true).
        o.SetActive(false);
        auto& renderer = o.AddComponent<eng::SpriteRenderer>();
        renderer.sprite = eng::Sprite::Circle(1);
        renderer.SetSharedMaterial(material);
        auto& wipe = o.AddComponent<CircleWipe>();
        wipe.thisRenderer = &renderer;
        wipe.thisTransform = &o.GetTransform();
        wipe.speed = setup.speed;
        wipe.maxScale = setup.maxScale;
        wipe.useMaterialInstance = setup.useMaterialInstance;
        wipe.useCustomFill = setup.useCustomFill;
        wipe.customFill = setup.customFill;
        return wipe;
    }

    /// What the ring is drawn with.
    static const eng::Material& Drawn(const CircleWipe& wipe) {
        // Follows the renderer's current material, so it stays right after a colour has swapped in
        // a copy. It needs a live `thisRenderer`, which image wipes and the no-renderer case do
        // not have.
        return *wipe.thisRenderer->SharedMaterial();
    }
    static float Radius(const CircleWipe& wipe) { return Drawn(wipe).GetFloat(kRadius); }
    // Reads x alone; the growth test compares all three axes once, at the end.
    static float Scale(const CircleWipe& wipe) { return wipe.GetTransform().LocalScale().x; }
    static bool Shown(const CircleWipe& wipe) { return wipe.GetSceneObject().ActiveSelf(); }
};

TEST_F(CircleWipeTest, GrowsToItsScaleWhileThinningToNothingThenHidesItself) {
    struct Case {
        const char* name;
        bool useCustomFill;
        float customFill;
        float start;
    };
    // The first case sets a custom fill of 0.3 but expects a start of 1, because the value must be
    // ignored while its flag is off. The second starts at 0.5, so after two quarters its radius is
    // 0.5 * (1 - 0.5) = 0.25.
    const Case cases[] = {{"full ring", false, 0.3f, 1}, {"custom fill", true, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WipeSetup setup;
        setup.useCustomFill = c.useCustomFill;
        setup.customFill = c.customFill;
        CircleWipe& wipe = Wipe(RingMaterial(), setup, c.name);

        // Shown after a frame that took no time, so its first step moves nothing.
        Frames(1, 0);
        wipe.GetSceneObject().SetActive(true);
        EXPECT_FLOAT_EQ(Radius(wipe), c.start);
        EXPECT_FLOAT_EQ(Scale(wipe), 0);
        // A second of effect in quarters: the band thins as the ring grows, both linearly.
        for (int step = 1; step <= 4; ++step) {
            Frames(1, kQuarter);
            const float t = kQuarter * static_cast<float>(step);
            EXPECT_FLOAT_EQ(Radius(wipe), c.start * (1 - t)) << "step " << step;
            EXPECT_FLOAT_EQ(Scale(wipe), 4 * t) << "step " << step;
            EXPECT_TRUE(Shown(wipe)) << "step " << step;
        }
        // The fourth quarter reaches t = 1 and leaves the wipe visible at full size; hiding takes
        // one more frame, so the finished state is on screen for a frame. The end values are
        // compared exactly: the wipe must land on 0 and 4, not near them.
        Frames(1, kQuarter);
        EXPECT_FALSE(Shown(wipe)) << "a finished wipe hides itself";
        EXPECT_EQ(Radius(wipe), 0);
        EXPECT_EQ(wipe.GetTransform().LocalScale(), (eng::Vec3{4, 4, 4}));
    }
}

TEST_F(CircleWipeTest, ShowingItAgainReplaysItFromNothing) {
    CircleWipe& wipe = Wipe(RingMaterial());
    wipe.GetSceneObject().SetActive(true);
    // Activated before any frame has run, the wipe needs four quarters to reach full size and a
    // fifth frame to hide.
    Frames(5, kQuarter);
    ASSERT_FALSE(Shown(wipe));

    // Shown in the middle of a frame: its first step takes that frame's time.
    wipe.GetSceneObject().SetActive(true);
    // Activation takes a step at once with the last frame's 0.25 s: scale 4 * 0.25 = 1 and radius
    // 1 - 0.25 = 0.75. Progress therefore restarted from zero, and three more frames, not four,
    // bring it to full size.
    EXPECT_FLOAT_EQ(Scale(wipe), 1);
    EXPECT_FLOAT_EQ(Radius(wipe), 0.75f);
    Frames(3, kQuarter);
    EXPECT_FLOAT_EQ(Scale(wipe), 4);
    EXPECT_TRUE(Shown(wipe));
    Frames(1, kQuarter);
    EXPECT_FALSE(Shown(wipe));
}

TEST_F(CircleWipeTest, ASpeedOfZeroOrLessPlaysTheWholeEffectInOneStep) {
    for (float speed : {0.0f, -1.0f}) {
        WipeSetup setup;
        setup.speed = speed;
        CircleWipe& wipe = Wipe(RingMaterial(), setup);
        Frames(1, kQuarter);
        wipe.GetSceneObject().SetActive(true);
        // Both end values are already there when SetActive returns, with no further frame run; the
        // next frame only hides the wipe. Dividing 0.25 s by these speeds would give infinity or
        // -0.25 as progress, so they need a rule of their own.
        EXPECT_FLOAT_EQ(Scale(wipe), 4) << "speed " << speed;
        EXPECT_EQ(Radius(wipe), 0) << "speed " << speed;
        Frames(1, kQuarter);
        EXPECT_FALSE(Shown(wipe)) << "speed " << speed;
    }
}

TEST_F(CircleWipeTest, WithMaterialInstancesEverySetColourColoursAFreshCopy) {
    const MaterialRef authored = RingMaterial();
    WipeSetup setup;
    setup.useMaterialInstance = true;
    CircleWipe& a = Wipe(authored, setup, "A");
    CircleWipe& b = Wipe(authored, setup, "B");

    // Neither wipe has woken yet, so this also checks that SetColour works on a sleeping one: the
    // copy has to end up both in `mat` and on the renderer.
    a.SetColour(kRed);
    const MaterialRef first = a.thisRenderer->SharedMaterial();
    EXPECT_NE(first, authored);
    EXPECT_EQ(a.mat, first);
    EXPECT_EQ(first->GetColor(kBarMaxColor), kRed);
    EXPECT_EQ(authored->GetColor(kBarMaxColor), Color::White());
    EXPECT_EQ(b.thisRenderer->SharedMaterial(), authored);

    // A second colour must not recolour the first copy. `first` is still held here and has to stay
    // red while the renderer moves on to a new blue one.
    a.SetColour(kBlue);
    const MaterialRef second = a.thisRenderer->SharedMaterial();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetColor(kBarMaxColor), kBlue);
    EXPECT_EQ(first->GetColor(kBarMaxColor), kRed);

    // The effect drives the copy that is drawn, not the authored material.
    a.GetSceneObject().SetActive(true);
    Frames(2, kQuarter);
    // Two quarters of a one-second wipe give 1 - 0.5 = 0.5 on the latest copy.
    EXPECT_FLOAT_EQ(second->GetFloat(kRadius), 0.5f);
    EXPECT_EQ(authored->GetFloat(kRadius), 1);
}

TEST_F(CircleWipeTest, WithoutInstancesItColoursTheMaterialItTookWhenItWoke) {
    const MaterialRef authored = RingMaterial();
    CircleWipe& a = Wipe(authored, {}, "A");
    CircleWipe& b = Wipe(authored, {}, "B");
    a.GetSceneObject().SetActive(true);
    b.GetSceneObject().SetActive(true);
    // Read after activation, since waking is when the wipe takes its material. Both SetColour
    // calls below must write to this same object, so the later colour simply replaces the earlier
    // one.
    const MaterialRef own = a.mat;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(a.thisRenderer->SharedMaterial(), own);

    a.SetColour(kRed);
    a.SetColour(kBlue);
    EXPECT_EQ(a.mat, own) << "no copy per colour";
    EXPECT_EQ(Drawn(a).GetColor(kBarMaxColor), kBlue);
    EXPECT_EQ(Drawn(b).GetColor(kBarMaxColor), Color::White());
    EXPECT_EQ(authored->GetColor(kBarMaxColor), Color::White());
}

TEST_F(CircleWipeTest, AnInstanceWipeShownBeforeItIsColouredLeavesTheSharedMaterialAlone) {
    const MaterialRef authored = RingMaterial();
    WipeSetup setup;
    setup.useMaterialInstance = true;
    CircleWipe& wipe = Wipe(authored, setup);
    // SetColour is never called here, so the copy that keeps `authored` unchanged has to come from
    // showing the wipe, not from colouring it.
    wipe.GetSceneObject().SetActive(true);
    Frames(2, kQuarter);
    EXPECT_NE(wipe.thisRenderer->SharedMaterial(), authored);
    EXPECT_FLOAT_EQ(Radius(wipe), 0.5f);
    EXPECT_EQ(authored->GetFloat(kRadius), 1);
}

TEST_F(CircleWipeTest, AuthoringMistakesAreReportedAndTheWipeStillEnds) {
    struct Case {
        const char* name;
        bool useImage;
        bool renderer;
        const char* error;
    };
    // The first object has a working sprite renderer but no Image although `useImage` is set; the
    // second has neither. Each must log one error on waking, then still grow to scale 4 and hide,
    // so a badly authored wipe does not stay on screen.
    const Case cases[] = {
        {"an image asked for, none there", true, true, "but no image draws the ring"},
        {"no renderer", false, false, "no sprite renderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MaterialRef authored = RingMaterial();
        CircleWipe& wipe = Wipe(authored, {}, c.name);
        wipe.useImage = c.useImage;
        if (!c.renderer) {
            // The component is destroyed as well as the field cleared, so neither the wipe nor its
            // object offers a renderer.
            eng::DestroyImmediate(*wipe.thisRenderer);
            wipe.thisRenderer = nullptr;
        }
        // Counting from a baseline ties the one new error to the activation that follows.
        const int before = log.CountContaining(eng::LogLevel::Error, c.error);
        wipe.GetSceneObject().SetActive(true);
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.error), before + 1);
        Frames(5, kQuarter);
        EXPECT_FALSE(Shown(wipe));
        EXPECT_FLOAT_EQ(Scale(wipe), 4);
        // Checked on `authored` directly because the second case has no renderer to read a
        // material through.
        EXPECT_EQ(authored->GetFloat(kRadius), 1) << "nothing else drawn with it was touched";
    }
}

// --- wipes drawn as interface images ----------------------------------------------------------

class ImageWipeTest : public CircleWipeTest {
protected:
    /// An idle wipe on a canvas whose ring is an image drawn with `material`.
    CircleWipe& ImageWipe(const MaterialRef& material, const WipeSetup& setup = {},
                          std::string name = "ImageWipe") {
        // Created on first use and then shared by the image wipes of one test; the pointer does
        // not own the canvas.
        if (!canvas_)
            canvas_ = &eng::CreateUiObject("Canvas").AddComponent<eng::Canvas>();
        eng::SceneObject& o = eng::CreateUiObject(std::move(name), &canvas_->GetTransform());
        o.SetActive(false);
        auto& ring = o.AddComponent<eng::Image>();
        ring.sprite = eng::Sprite::Circle(1);
        ring.material = material;
        // `image` and `thisRenderer` are left unset on purpose: the wipe has to find the Image on
        // its own object when it wakes. The custom fill settings of `setup` are not copied, so the
        // component's defaults apply to them.
        auto& wipe = o.AddComponent<CircleWipe>();
        wipe.useImage = true;
        wipe.speed = setup.speed;
        wipe.maxScale = setup.maxScale;
        wipe.useMaterialInstance = setup.useMaterialInstance;
        return wipe;
    }
    // Image counterpart of Drawn. It is valid only after the wipe has woken, because `image` is
    // filled in then.
    static const eng::Material& DrawnByImage(const CircleWipe& wipe) {
        return *wipe.image->material;
    }

private:
    eng::Canvas* canvas_ = nullptr;
};

TEST_F(ImageWipeTest, TheImageDrawsTheRingOnACopyOfItsMaterialAndTheEffectEndsAsOnASprite) {
    for (bool instance : {false, true}) {
        SCOPED_TRACE(instance ? "material instances" : "its own material");
        const MaterialRef authored = RingMaterial();
        WipeSetup setup;
        setup.useMaterialInstance = instance;
        CircleWipe& a = ImageWipe(authored, setup, "A");
        CircleWipe& b = ImageWipe(authored, setup, "B");
        // Coloured before waking, so the red has to survive the moment the wipe finds its image
        // and takes its material.
        a.SetColour(kRed);
        Frames(1, 0);  // shown after a frame that took no time: its first step moves nothing
        a.GetSceneObject().SetActive(true);
        ASSERT_NE(a.image, nullptr) << "its own image, found when it woke";
        EXPECT_EQ(a.thisRenderer, nullptr);
        EXPECT_EQ(a.image->material, a.mat) << "the image draws what the wipe drives";
        EXPECT_NE(a.mat, authored);
        EXPECT_EQ(DrawnByImage(a).GetColor(kBarMaxColor), kRed);
        for (int step = 1; step <= 4; ++step) {
            Frames(1, kQuarter);
            const float t = kQuarter * static_cast<float>(step);
            EXPECT_FLOAT_EQ(DrawnByImage(a).GetFloat(kRadius), 1 - t) << "step " << step;
            EXPECT_FLOAT_EQ(Scale(a), 4 * t) << "step " << step;
        }
        Frames(1, kQuarter);
        EXPECT_FALSE(Shown(a));
        EXPECT_EQ(authored->GetFloat(kRadius), 1);
        EXPECT_EQ(authored->GetColor(kBarMaxColor), Color::White());
        // `b` never wakes, so its Image is fetched from the object instead of through the wipe's
        // `image` field.
        EXPECT_EQ(b.GetSceneObject().GetComponent<eng::Image>()->material, authored)
            << "a wipe not yet shown or coloured is untouched";
    }
}

TEST_F(ImageWipeTest, WithInstancesEveryColourIsAFreshCopyOnTheImage) {
    const MaterialRef authored = RingMaterial();
    WipeSetup setup;
    setup.useMaterialInstance = true;
    CircleWipe& wipe = ImageWipe(authored, setup);
    wipe.GetSceneObject().SetActive(true);
    wipe.SetColour(kGreen);
    // Holding the green copy keeps it alive, which lets the checks below show that the next colour
    // replaced it on the image without altering it.
    const MaterialRef first = wipe.image->material;
    wipe.SetColour(kBlue);
    EXPECT_NE(wipe.image->material, first);
    EXPECT_EQ(wipe.image->material, wipe.mat);
    EXPECT_EQ(first->GetColor(kBarMaxColor), kGreen);
    EXPECT_EQ(DrawnByImage(wipe).GetColor(kBarMaxColor), kBlue);
}

// --- groups -------------------------------------------------------------------------------------

TEST_F(CircleWipeTest, AGroupOfThreeStartsThemDelayApartAndEndsDelayAfterTheLast) {
    eng::SceneObject& root = Object("Circles");
    auto& group = root.AddComponent<CircleWipeGroup>();
    group.delay = 0.1f;
    group.colours = {kRed, kGreen, kBlue};
    WipeSetup setup;
    setup.speed = 10;  // still playing when the group ends
    // All three circles start from one authored material, so each needs its own copy to keep its
    // own colour.
    setup.useMaterialInstance = true;
    const MaterialRef authored = RingMaterial();
    for (int i = 0; i < 3; ++i)
        group.circles.emplace_back(&Wipe(authored, setup, "Circle " + std::to_string(i)));
    Frames();

    eng::RoutineHandle sequence = group.StartSequence();
    // First frame on which each circle was seen, with -1 for not yet; later looks leave a recorded
    // frame alone.
    std::vector<int> shownAt(3, -1);
    auto look = [&](int frame) {
        for (std::size_t i = 0; i < 3; ++i)
            if (shownAt[i] < 0 && Shown(*group.circles[i]))
                shownAt[i] = frame;
    };
    // Looks before any frame has run: the first circle must appear inside StartSequence itself.
    look(0);
    // 0.1 s is six frames of 1/60 s; the last wait ends at 0.3 s, frame 18.
    for (int frame = 1; frame <= 18; ++frame) {
        // Checked before frame 18 runs, when 17 frames have passed. Together with the check after
        // the loop it pins the end to that one frame, six after the last circle appears on frame
        // 12.
        if (frame == 18) {
            EXPECT_TRUE(sequence.IsRunning()) << "ended before 0.3 s";
        }
        Frames();
        look(frame);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{0, 6, 12}));
    EXPECT_FALSE(sequence.IsRunning()) << "still running 0.3 s after the start";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Drawn(*group.circles[i]).GetColor(kBarMaxColor), group.colours[i]) << i;
}

TEST_F(CircleWipeTest, AGroupColoursIdleCirclesThatNeverWokeAndReportsAMissingColour) {
    eng::SceneObject& root = Object("Circles");
    auto& group = root.AddComponent<CircleWipeGroup>();
    // With no delay the whole sequence fits in the single frame run after the start.
    group.delay = 0;
    group.colours = {kRed};
    const MaterialRef authored = RingMaterial();
    // Two circles against one colour, leaving index 1 without an entry.
    group.circles = {&Wipe(authored, {}, "First"), &Wipe(authored, {}, "Second")};
    Frames();
    group.StartSequence();
    Frames();
    // Coloured while still asleep: the colour goes to the material each then wakes with.
    EXPECT_EQ(Drawn(*group.circles[0]).GetColor(kBarMaxColor), kRed);
    EXPECT_EQ(group.circles[0]->mat, group.circles[0]->thisRenderer->SharedMaterial());
    EXPECT_EQ(authored->GetColor(kBarMaxColor), Color::White());
    // A missing colour costs an error but not the circle, which is still shown. The index in the
    // message counts from zero.
    EXPECT_TRUE(Shown(*group.circles[1]));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no colour for circle 1"), 1);
    // Colouring a sleeping circle must find its material without complaint.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "no material"), 0);
}

// --- the authored effect kinds ------------------------------------------------------------------

TEST_F(CircleWipeTest, TheWipeTemplatesPlayAsTheirEffectKindsAndHideWhenDone) {
    EffectTemplates::Register();
    PlayCamera();
    eng::SceneObject& effects = Object("ParticleEffectManager");
    // Kept inactive until both templates are children and the manager is added, so the manager
    // wakes with its effects already beneath it and can enter them in `effectTable`.
    effects.SetActive(false);
    struct Case {
        std::string_view path;
        ParticleEffectType type;
    };
    const Case cases[] = {{EffectTemplates::kCircleWipe, ParticleEffectType::CircleWipe},
                          {EffectTemplates::kCoinCircleWipe, ParticleEffectType::CoinCircleWipe}};
    for (const Case& c : cases)
        ASSERT_NE(eng::Instantiate(c.path, &effects.GetTransform(), false), nullptr);
    auto& manager = effects.AddComponent<ParticleEffects::ParticleEffectManager>();
    effects.SetActive(true);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        const float speed = eng::Templates::Data(c.path).at("Speed").get<float>();
        manager.ShowParticleEffectAt(c.type, {1, 2, -6});
        const auto& wipe =
            *manager.effectTable.at(c.type)->GetSceneObject().GetComponent<CircleWipe>();
        ASSERT_TRUE(Shown(wipe));
        EXPECT_EQ(wipe.GetTransform().Position(), (eng::Vec3{1, 2, -6}));
        // Draw runs a frame of its own before returning the list, so the wipe moves on one step
        // here.
        const eng::DrawList& list = Draw();
        EXPECT_EQ(list.CommandsOf(wipe.thisRenderer->Id()).size(), 1u) << "the ring is drawn";
        // "Speed" is in seconds, so dividing by the frame length gives the frames the effect
        // lasts. The 2 extra cover the fraction dropped by the cast and the frame that hides the
        // wipe: 0.5 s gives about 30 + 2.
        const int frames = static_cast<int>(speed / kFrame) + 2;
        Frames(frames);
        EXPECT_FALSE(Shown(wipe));
        EXPECT_TRUE(Draw().CommandsOf(wipe.thisRenderer->Id()).empty());
    }
}

}  // namespace
}  // namespace vindle::test
