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
// "BoosterRadius", "PlugColour" (traps). A value of the wrong kind throws eng::JsonError naming
// the member.
//
// The look of the holes is shared, so the level's colour scheme recolours every hole, pooled or
// placed, with one material change: every hole draws its inside and rim with one border
// material, and every target's flag cloth with one flag material.

#include <array>
#include <string_view>

#include "core/item_catalogue.hpp"
#include "engine/core/json.hpp"
#include "engine/render/material.hpp"
#include "levels/hole_types.hpp"

namespace eng {
class SceneObject;
}

namespace vindle {
class HoleTrigger;
}

namespace vindle::HoleTemplates {

/// The materials all holes draw with.
struct HoleMaterials {
    /// Layered: the hole's inside in "_Color", a band along its rim in the colour property
    /// LevelManager::_BorderColour.
    eng::MaterialRef border;
    /// Unlit: the flag cloth shows its "MainTex" (plain "_Color" until a scheme sets one).
    eng::MaterialRef flag;
};

/// The parts of a hole under `root` from a hole template's data: the visual, the "Trigger"
/// child with its HoleTrigger (type from "HoleType", else `defaultType`), the "TargetPoint" and
/// the flag (a target: clips "Flag_Wobble" and "Flag_Hit") or the plug (a trap). No Hole:
/// items that carry a hole of their own (a locked target) are the level object themselves.
HoleTrigger& BuildHoleParts(eng::SceneObject& root, const eng::Json& data, HoleType defaultType,
                            const HoleMaterials& materials);

/// New materials with the holes' default look (a dark inside, a white rim, a white cloth).
HoleMaterials CreateMaterials();

// The catalogue's hole templates by name.
inline constexpr std::string_view kTargetHole = ItemCatalogue::Find("TargetHole")->templatePath;
inline constexpr std::string_view kTrapHoleSmall =
    ItemCatalogue::Find("TrapHoleSmall")->templatePath;
inline constexpr std::string_view kTrapHoleMedium =
    ItemCatalogue::Find("TrapHoleMedium")->templatePath;
inline constexpr std::string_view kTrapHoleLarge =
    ItemCatalogue::Find("TrapHoleLarge")->templatePath;
inline constexpr std::string_view kTrapHoleVeryLarge =
    ItemCatalogue::Find("TrapHoleVeryLarge")->templatePath;

/// Every hole template, the target first and the traps from small to very large.
inline constexpr std::array<std::string_view, 5> kAll = {
    kTargetHole, kTrapHoleSmall, kTrapHoleMedium, kTrapHoleLarge, kTrapHoleVeryLarge};

/// Registers the template of every hole of the item catalogue with eng::Templates (the target,
/// and traps for the others); every hole built from them afterwards draws with `materials` (a
/// missing one is made with the default look).
void Register(HoleMaterials materials = {});

}  // namespace vindle::HoleTemplates
