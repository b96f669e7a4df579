#pragma once
// The blueprints of the scene's look, with their authored values in
// assets/Templates/Effects/<Name>.json:
//
//   Effects/ScrollingBackground  the BackgroundScroll and its two quads: "Size" (world height of
//                                a quad), "Width" (enough for the play camera's view on any
//                                upright screen), "TileSize" (world size of one repeat of the
//                                picture, fitted so a whole number of repeats fills a quad's
//                                height and the quads stack without a seam), "Texture" (the
//                                picture shown until a colour scheme sets one)
//   Effects/CircleWipe           the ring shown by the effect kinds CircleWipe and
//   Effects/CoinCircleWipe       CoinCircleWipe: "Speed", "MaxScale", "Colour",
//                                "UseMaterialInstance", "UseCustomFill", "CustomFill"
//
// The quads sit on the sorting layer "Background", so they are drawn behind everything. The wipes
// are meant to be instantiated inactive under the ParticleEffectManager before it wakes. A value
// of the wrong kind throws eng::JsonError naming the member; Instantiate then leaves nothing.

#include <string_view>

namespace eng {
class Transform;
}

namespace vindle {
class BackgroundScroll;
class LevelManager;
}  // namespace vindle

namespace vindle::EffectTemplates {

inline constexpr std::string_view kScrollingBackground = "Effects/ScrollingBackground";
inline constexpr std::string_view kCircleWipe = "Effects/CircleWipe";
inline constexpr std::string_view kCoinCircleWipe = "Effects/CoinCircleWipe";

/// Registers the templates with the running engine's eng::Templates, and the effect components
/// with the component registry. Safe to call again.
void Register();
/// Registers unless this engine has the templates already.
void RegisterOnce();

/// Registers once, then builds the scrolling background at the root of the scene being built. It
/// shows the background of the first colour scheme of `levels` when there is one, else the
/// template's "Texture". Throws eng::JsonError for malformed template data.
BackgroundScroll& CreateScrollingBackground(const LevelManager& levels);

/// Registers once, then places the ring wipes, inactive, under `effects`: the feedback services'
/// effect manager finds them when it wakes (FeedbackOptions::addEffects).
void AddWipes(eng::Transform& effects);

}  // namespace vindle::EffectTemplates
