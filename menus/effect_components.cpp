/*
 * Ties effect component types to text names in the engine's component registry, one call for each
 * type.
 */
#include "menus/effect_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "menus/background_creator.hpp"
#include "menus/background_scroll.hpp"
#include "menus/camera_adjuster.hpp"
#include "menus/circle_wipe.hpp"
#include "menus/circle_wipe_group.hpp"
#include "menus/colour_cycle.hpp"
#include "menus/parallax_effect.hpp"
#include "menus/render_queue.hpp"
#include "menus/sprite_mesh.hpp"

namespace vindle {

// The names are plain strings apart from the C++ types, so renaming a class does not change the
// name it is registered under.
void RegisterEffectComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<CircleWipe>("CircleWipe");
    ComponentRegistry::Register<CircleWipeGroup>("CircleWipeGroup");
    ComponentRegistry::Register<BackgroundScroll>("BackgroundScroll");
    ComponentRegistry::Register<BackgroundCreator>("BackgroundCreator");
    // This name carries its namespace as a prefix, with a dot; the plain "ParallaxEffect" is not
    // registered here.
    ComponentRegistry::Register<Gameplay::ParallaxEffect>("Gameplay.ParallaxEffect");
    ComponentRegistry::Register<SpriteMesh>("SpriteMesh");
    ComponentRegistry::Register<RenderQueue>("RenderQueue");
    ComponentRegistry::Register<CameraAdjuster>("CameraAdjuster");
    ComponentRegistry::Register<ColourCycle>("ColourCycle");
}

}  // namespace vindle
