/*
 * Each function adds one engine piece, sets it up and returns a reference to it, so a template can
 * go on adjusting the result or pass it to the next call. Shape is that chain in its shortest
 * form: Child makes the object and Draw gives it a renderer.
 */
#pragma once
// The pieces item templates are drawn and wired from: children, shapes in the items' colours,
// clips played on demand and round triggers.

#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "play/templates.hpp"

namespace vindle::ItemTemplates::TemplateParts {

using eng::Color;
using eng::SceneObject;
using eng::Sprite;
using eng::SpriteRenderer;
using eng::Vec3;

// Components run from 0 to 1, with alpha last.
inline constexpr Color kGold{1.0f, 0.80f, 0.22f, 1};
inline constexpr Color kGoldDark{0.86f, 0.56f, 0.10f, 1};
inline constexpr Color kLaserRed{1.0f, 0.25f, 0.32f, 1};
inline constexpr Color kMetal{0.80f, 0.84f, 0.90f, 1};
inline constexpr Color kMetalDark{0.42f, 0.46f, 0.55f, 1};
inline constexpr Color kShadow{0, 0, 0, 0.35f};

// The position is relative to the parent, so the default puts the child exactly on it.
inline SceneObject& Child(SceneObject& parent, std::string name, Vec3 localPosition = {}) {
    SceneObject& child = eng::CreateObject(std::move(name), &parent.GetTransform());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

// Adds a new renderer on every call and does not look for an existing one, so call it once per
// object.
inline SpriteRenderer& Draw(SceneObject& object, const Sprite& sprite, Color colour,
                            int order = 0) {
    auto& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sprite = sprite;
    renderer.color = colour;
    renderer.SetSortingOrder(order);
    return renderer;
}

/// A child drawing one shape.
inline SpriteRenderer& Shape(SceneObject& parent, std::string name, const Sprite& sprite,
                             Color colour, int order = 0, Vec3 at = {}) {
    return Draw(Child(parent, std::move(name), at), sprite, colour, order);
}

using PlayTemplates::AddAnimation;

// As a trigger, the circle reports overlaps without pushing bodies apart.
inline eng::CircleCollider2D& Trigger(SceneObject& object, float radius) {
    auto& collider = object.AddComponent<eng::CircleCollider2D>();
    collider.SetIsTrigger(true);
    collider.SetRadius(radius);
    return collider;
}

}  // namespace vindle::ItemTemplates::TemplateParts
