#include "fx/effect_components.hpp"

#include "engine/scene/component_registry.hpp"
#include "fx/background_creator.hpp"
#include "fx/background_scroll.hpp"
#include "fx/camera_adjuster.hpp"
#include "fx/circle_wipe.hpp"
#include "fx/circle_wipe_group.hpp"
#include "fx/colour_cycle.hpp"
#include "fx/parallax_effect.hpp"
#include "fx/render_queue.hpp"
#include "fx/sprite_mesh.hpp"

namespace vindle {

void RegisterEffectComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<CircleWipe>("CircleWipe");
    ComponentRegistry::Register<CircleWipeGroup>("CircleWipeGroup");
    ComponentRegistry::Register<BackgroundScroll>("BackgroundScroll");
    ComponentRegistry::Register<BackgroundCreator>("BackgroundCreator");
    ComponentRegistry::Register<Gameplay::ParallaxEffect>("Gameplay.ParallaxEffect");
    ComponentRegistry::Register<SpriteMesh>("SpriteMesh");
    ComponentRegistry::Register<RenderQueue>("RenderQueue");
    ComponentRegistry::Register<CameraAdjuster>("CameraAdjuster");
    ComponentRegistry::Register<ColourCycle>("ColourCycle");
}

}  // namespace vindle
