/*
 * Ties the names used in level and scene data to the C++ component types they stand for. It
 * creates no components itself; it only fills the engine's registry, and EffectTemplates::Register
 * calls it before registering its templates.
 */
#include "fx/effect_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "fx/animation_relays.hpp"
#include "fx/background_creator.hpp"
#include "fx/background_scroll.hpp"
#include "fx/camera_adjuster.hpp"
#include "fx/canvas_adjuster.hpp"
#include "fx/circle_wipe.hpp"
#include "fx/circle_wipe_group.hpp"
#include "fx/colour_cycle.hpp"
#include "fx/lifetime_components.hpp"
#include "fx/parallax_effect.hpp"
#include "fx/render_queue.hpp"
#include "fx/simple_loop.hpp"
#include "fx/sprite_mesh.hpp"
#include "fx/ui_highlights.hpp"
#include "fx/ui_loops.hpp"

namespace vindle {

void RegisterEffectComponents() {
    using eng::ComponentRegistry;
    // The string is the key that data refers to, independent of the class name: renaming a class
    // is harmless to data, while changing a string breaks data that still uses the old one.
    ComponentRegistry::Register<CircleWipe>("CircleWipe");
    ComponentRegistry::Register<CircleWipeGroup>("CircleWipeGroup");
    ComponentRegistry::Register<BackgroundScroll>("BackgroundScroll");
    ComponentRegistry::Register<BackgroundCreator>("BackgroundCreator");
    // This key carries its namespace, written with a dot where C++ has a double colon; data must
    // spell it in full.
    ComponentRegistry::Register<Gameplay::ParallaxEffect>("Gameplay.ParallaxEffect");
    ComponentRegistry::Register<SpriteMesh>("SpriteMesh");
    ComponentRegistry::Register<RenderQueue>("RenderQueue");
    ComponentRegistry::Register<CameraAdjuster>("CameraAdjuster");
    ComponentRegistry::Register<CanvasAdjuster>("CanvasAdjuster");
    ComponentRegistry::Register<ColourCycle>("ColourCycle");

    ComponentRegistry::Register<UILoopCircle>("UILoopCircle");
    ComponentRegistry::Register<UILoopPosition>("UILoopPosition");
    ComponentRegistry::Register<UILoopRotation>("UILoopRotation");
    ComponentRegistry::Register<UILoopScale>("UILoopScale");
    ComponentRegistry::Register<UISpinner>("UISpinner");
    ComponentRegistry::Register<Wiggle>("Wiggle");
    ComponentRegistry::Register<SimpleLoop>("SimpleLoop");
    ComponentRegistry::Register<UIShimmer>("UIShimmer");
    ComponentRegistry::Register<UIFlash>("UIFlash");
    ComponentRegistry::Register<LoadingSequence>("LoadingSequence");
    // The next two, and WaitForAnim, end an object's show instead of animating it.
    ComponentRegistry::Register<DelayedDestroyer>("DelayedDestroyer");
    ComponentRegistry::Register<ObjectDestroy>("ObjectDestroy");
    ComponentRegistry::Register<WaitForAnim>("WaitForAnim");
    ComponentRegistry::Register<AnimationEvent>("AnimationEvent");
}

}  // namespace vindle
