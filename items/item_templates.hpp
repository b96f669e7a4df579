#pragma once
// The builders of the item catalogue's rows (core/item_catalogue.hpp) other than the holes, with
// their authored values in assets/Templates/<path>.json, and the behaviours level files may
// attach:
//
//   Items/Coin           a gold coin; its trigger on the root, which the flight moves
//   Items/CheckPoint     a band across the stage: lamps, label, pole and flag
//   Items/Bumper         a round bumper with an arrow along its throw
//   Items/LevelText      a hint on the stage
//   Items/LockedTarget   a target hole under a lock (FirstObject) and its key (SecondObject)
//   Items/Key            one more key for the nearest locked target
//   Obstacles/Laser      two emitters and the beam between them
//   Obstacles/Barrier    a bar from its first node; the board passes through it
//   Obstacles/Peg        a pop-up peg; Obstacles/FixedPeg stays up
//   Obstacles/Thorn      a spike ball
//   Obstacles/Cutter     the zone that narrows the board
//   Items/Fan            an air stream from its start point to its end point
//
// A value of the wrong kind in a template's data throws eng::JsonError naming the member.

#include <span>
#include <string_view>
#include <utility>

#include "engine/scene/templates.hpp"

#include "levels/hole_templates.hpp"

namespace vindle::ItemTemplates {

/// Physics layer of the solid parts the ball meets and the board passes through (bars, pegs);
/// the board (Platform::kLayer) still senses them through their triggers.
inline constexpr int kPassThroughLayer = 9;

/// Registers the template of every catalogue row built here with eng::Templates (a locked
/// target's hole draws with `holeMaterials`, new ones when left empty), and the two behaviours
/// level files may name.
void Register(HoleTemplates::HoleMaterials holeMaterials = {});

/// Registers each (catalogue row name, builder) under the row's template path; a name without a
/// row is logged and skipped.
void RegisterRows(std::span<const std::pair<std::string_view, eng::Template::Builder>> builders);

/// The templates of the ball carriers and the missile (carrier_templates.cpp); Register calls it.
void RegisterCarriers();

/// The names level files may give behaviours: exactly the movement and the teleport.
void RegisterBehaviors();

}  // namespace vindle::ItemTemplates
