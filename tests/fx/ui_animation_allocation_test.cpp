// Screens run many of the interface animations at once, every frame: steady frames of them
// allocate nothing.

#include <gtest/gtest.h>

#include "engine/render/text_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "fx/simple_loop.hpp"
#include "fx/ui_highlights.hpp"
#include "fx/ui_loops.hpp"
#include "tests/fx/effects_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace vindle::test {
namespace {

TEST_F(EffectsTest, SteadyFramesOfTheInterfaceAnimationsAllocateNothing) {
    eng::SceneObject& canvas = eng::CreateUiObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    eng::Transform& root = canvas.GetTransform();
    // Ten of each kind, all under one canvas, so a single allocation per component per frame would
    // show up many times over.
    for (int i = 0; i < 10; ++i) {
        eng::CreateUiObject("Circle", &root).AddComponent<UILoopCircle>();
        eng::CreateUiObject("Position", &root).AddComponent<UILoopPosition>().x = 3;
        eng::CreateUiObject("Rotation", &root).AddComponent<UILoopRotation>().z = 10;
        eng::CreateUiObject("Scale", &root).AddComponent<UILoopScale>();
        eng::CreateUiObject("Spinner", &root).AddComponent<UISpinner>();
        eng::CreateUiObject("Wiggle", &root).AddComponent<Wiggle>();
        auto& loop = eng::CreateUiObject("Loop", &root).AddComponent<SimpleLoop>();
        // Turns on six motions at once, so that the counted frames run through the code of each of
        // them.
        loop.rotate = loop.pingPong = loop.circularMotion = true;
        loop.sineRotation = loop.movement = loop.scale = true;
    }
    eng::SceneObject& row = eng::CreateUiObject("Loading", &root);
    auto& loading = row.AddComponent<LoadingSequence>();
    for (int i = 0; i < 4; ++i)
        loading.loadingImages.emplace_back(
            &eng::CreateUiObject("Dot", &row.GetTransform()).AddComponent<eng::Image>());
    // A short swap time keeps the swaps close together, so that the count can cover a colour
    // change as well as the timer.
    loading.swapTime = 0.05f;

    eng::SceneObject& button = eng::CreateUiObject("Button", &root);
    eng::SceneObject& shine = eng::CreateUiObject("Shine", &button.GetTransform());
    auto& shimmer = button.AddComponent<UIShimmer>();
    shimmer.thisTransform = &shine.GetTransform();
    auto& flash = Object("Coins").AddComponent<UIFlash>();
    flash.thisText = &flash.GetSceneObject().AddComponent<eng::TextRenderer>();
    // Lets the components run their first frames before anything is counted, since one-time setup
    // may allocate.
    Frames(3);
    // A long flash and a slow sweep run on through the counted frames.
    flash.StartFlash(1000);
    shimmer.StartShimmer(0);
    Frames(3);

    // Created only after the flash and the sweep have been started and have run for three frames,
    // so the cost of starting them is left out.
    AllocationCounter counter;
    // The three frames above use up part of the sweep as well. Raising either number could let it
    // end during the count, and the frames would no longer be steady ones.
    Frames(15);  // within the 0.4 s sweep
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace vindle::test
