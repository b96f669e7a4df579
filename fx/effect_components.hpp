#pragma once
// The names under which level and scene data may add the look's components
// (eng::ComponentRegistry): "CircleWipe", "CircleWipeGroup", "BackgroundScroll",
// "BackgroundCreator", "Gameplay.ParallaxEffect", "SpriteMesh", "RenderQueue", "CameraAdjuster"
// and "ColourCycle".

namespace vindle {

/// Safe to call again.
void RegisterEffectComponents();

}  // namespace vindle
