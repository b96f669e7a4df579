#pragma once
// The names under which level and scene data may add the look's components
// (eng::ComponentRegistry): "CircleWipe", "CircleWipeGroup", "BackgroundScroll",
// "BackgroundCreator", "Gameplay.ParallaxEffect", "SpriteMesh", "RenderQueue", "CameraAdjuster",
// "CanvasAdjuster" and "ColourCycle"; and the interface animation components: "UILoopCircle",
// "UILoopPosition", "UILoopRotation", "UILoopScale", "UISpinner", "Wiggle", "SimpleLoop",
// "UIShimmer", "UIFlash", "LoadingSequence", "DelayedDestroyer", "ObjectDestroy", "WaitForAnim"
// and "AnimationEvent".

namespace vindle {

/// Safe to call again.
void RegisterEffectComponents();

}  // namespace vindle
