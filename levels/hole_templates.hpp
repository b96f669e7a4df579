#pragma once
// The hole blueprints the level files name, with their authored values in
// assets/Templates/Holes/<Name>.json:
//
//   Holes/TargetHole          the level's goal: a flag that wobbles when the ball drops in
//   Holes/TrapHoleSmall ...   traps in four sizes, each with the hammer's plug (switched off)
//   Holes/TrapHoleVeryLarge
//
// Every hole is a Hole on the root with the visual, a "Trigger" child (HoleTrigger, its trigger
// circle and the booster drop sphere) and a "TargetPoint" child the ball sinks to. The data
// members: "HoleType", "HoleSize", "Radius" (the circle drawn and touched), "MagnitudeThreshold"
// (the fall radius, kept below Radius so the fall test decides, not the contact),
// "BoosterRadius", "Colour". A value of the wrong kind throws eng::JsonError naming the member.

#include <array>
#include <string_view>

namespace vindle::HoleTemplates {

inline constexpr std::string_view kTargetHole = "Holes/TargetHole";
inline constexpr std::string_view kTrapHoleSmall = "Holes/TrapHoleSmall";
inline constexpr std::string_view kTrapHoleMedium = "Holes/TrapHoleMedium";
inline constexpr std::string_view kTrapHoleLarge = "Holes/TrapHoleLarge";
inline constexpr std::string_view kTrapHoleVeryLarge = "Holes/TrapHoleVeryLarge";

/// Every hole template, the target first and the traps from small to very large.
inline constexpr std::array<std::string_view, 5> kAll = {
    kTargetHole, kTrapHoleSmall, kTrapHoleMedium, kTrapHoleLarge, kTrapHoleVeryLarge};

/// Registers them with the running engine's eng::Templates.
void Register();

}  // namespace vindle::HoleTemplates
