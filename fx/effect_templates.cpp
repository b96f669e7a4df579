/*
 * Builds the scrolling background and the two ring wipes in code, taking their tunable values from
 * JSON. Register hands the builder functions to the engine's template store, and RegisterOnce
 * guards it so that the two entry points, AddWipes and CreateScrollingBackground, can be called in
 * either order. The builders wire components together directly, so the references those components
 * need are set before they are first used.
 */
#include "fx/effect_templates.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/authored_limits.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "feedback/particle_effect.hpp"
#include "fx/background_scroll.hpp"
#include "fx/circle_wipe.hpp"
#include "fx/effect_components.hpp"
#include "levels/level_manager.hpp"

namespace vindle::EffectTemplates {

namespace {

using eng::Json;
using eng::SceneObject;
using ParticleEffects::ParticleEffectType;

float Positive(const Json& data, std::string_view name, float fallback) {
    const float value = eng::MemberOr(data, name, fallback);
    // Written as a negated comparison so that NaN, which fails every ordering test, is rejected
    // along with zero and negatives; isfinite then stops infinity. The sizes are divided by
    // further on, so none may be zero.
    if (!(value > 0) || !std::isfinite(value))
        throw eng::JsonError(std::string(name), "must be a positive number");
    return value;
}

// --- the scrolling background -------------------------------------------------------------------

void BuildScrollingBackground(SceneObject& root, const Json& data) {
    const float size = Positive(data, "Size", 30);
    const float width = Positive(data, "Width", 24);
    const float tileSize = Positive(data, "TileSize", 5);
    const std::string texture = eng::MemberOr<std::string>(data, "Texture", "");

    // Whole repeats up the height, so one quad's top row meets the next one's bottom row.
    const float rows = std::max(1.0f, std::round(size / tileSize));
    // Size 32 with TileSize 5 gives 6.4, rounded to 6 rows of about 5.33 units each. Size 2 would
    // round to 0 rows, which the lower bound lifts to 1. The width is divided by the fitted
    // repeat, not by TileSize, so the picture keeps its proportions, and it may end in part of a
    // tile.
    const float repeat = size / rows;
    auto material = eng::Material::Create(eng::ShaderKind::Background, "Background");
    material->SetTextureScale(eng::ShaderProperty::kBaseMap, {width / repeat, rows});
    if (!texture.empty())
        material->SetTexture(eng::ShaderProperty::kBaseMap, eng::Texture::Load(texture));

    auto& scroll = root.AddComponent<BackgroundScroll>();
    scroll.size = size;
    const eng::MeshRef quad = eng::Mesh::Quad(width, size);
    for (int i = 0; i < 2; ++i) {
        SceneObject& background =
            eng::CreateObject("Background " + std::to_string(i + 1), &root.GetTransform());
        // The first quad sits at height 0 and the second at size, the lower-then-upper order that
        // BackgroundScroll::LateUpdate expects of background_1 and background_2.
        background.GetTransform().SetPosition({0, size * static_cast<float>(i), 0});
        background.AddComponent<eng::MeshFilter>().mesh = quad;
        auto& renderer = background.AddComponent<eng::MeshRenderer>();
        renderer.SetSharedMaterial(material);
        renderer.SetSortingLayerName("Background");
        // Both quads are listed, so that the copy BackgroundScroll makes from the first one's
        // material reaches the second as well.
        scroll.meshRenderer.emplace_back(&renderer);
        (i == 0 ? scroll.background_1 : scroll.background_2) = &background.GetTransform();
    }
}

// --- the circle wipes ---------------------------------------------------------------------------

void BuildCircleWipe(SceneObject& root, const Json& data, ParticleEffectType type) {
    auto material = eng::Material::Create(eng::ShaderKind::Ring, "CircleWipe");
    material->SetColor(eng::ShaderProperty::kBarMaxColor,
                       eng::ColorMemberOr(data, "Colour", eng::Color::White()));
    material->SetFloat(eng::ShaderProperty::kRadius, 1);

    root.AddComponent<ParticleEffects::ParticleEffect>().effectType = type;
    auto& renderer = root.AddComponent<eng::SpriteRenderer>();
    renderer.sprite = eng::Sprite::Circle(1);  // scale 1 is a ring 1 unit across
    renderer.SetSharedMaterial(material);

    auto& wipe = root.AddComponent<CircleWipe>();
    wipe.thisTransform = &root.GetTransform();
    // Set here because CircleWipe otherwise looks for its renderer only in Awake, and a wipe may
    // be coloured while still inactive, before that has run.
    wipe.thisRenderer = &renderer;
    // Not range-checked: CircleWipe takes zero or less as finishing in a single step.
    wipe.speed = eng::MemberOr(data, "Speed", 0.5f);
    wipe.maxScale =
        eng::MemberIn(data, "MaxScale", 4.0f, AuthoredLimits::kMinSize, AuthoredLimits::kMaxScale);
    wipe.useMaterialInstance = eng::MemberOr(data, "UseMaterialInstance", false);
    wipe.useCustomFill = eng::MemberOr(data, "UseCustomFill", false);
    wipe.customFill = eng::MemberOr(data, "CustomFill", 1.0f);
}

}  // namespace

void Register() {
    RegisterEffectComponents();
    eng::Templates::Register(std::string(kScrollingBackground), BuildScrollingBackground);
    // The two wipes share one builder and differ only in the effect type stamped on them, which
    // the lambda supplies because a template builder takes just the root and the data.
    eng::Templates::Register(std::string(kCircleWipe), [](SceneObject& root, const Json& data) {
        BuildCircleWipe(root, data, ParticleEffectType::CircleWipe);
    });
    eng::Templates::Register(std::string(kCoinCircleWipe), [](SceneObject& root, const Json& data) {
        BuildCircleWipe(root, data, ParticleEffectType::CoinCircleWipe);
    });
}

void RegisterOnce() {
    // Looking up one name is enough, since Register adds the three templates together.
    if (!eng::Templates::Find(kScrollingBackground))
        Register();
}

void AddWipes(eng::Transform& effects) {
    RegisterOnce();
    // A wipe that cannot be instantiated is logged and the loop goes on, so the other one is still
    // placed.
    for (std::string_view wipe : {kCircleWipe, kCoinCircleWipe})
        if (!eng::Instantiate(wipe, &effects, false))
            eng::Log::Error("The effect {} is missing: deaths and coins show no ring", wipe);
}

BackgroundScroll& CreateScrollingBackground(const LevelManager& levels) {
    RegisterOnce();
    eng::Template* blueprint = eng::Templates::Find(kScrollingBackground);
    // The pointer is used unchecked because RegisterOnce has just ensured the template exists;
    // likewise its builder adds a BackgroundScroll to the root, which the lookup below relies on.
    SceneObject& root = eng::Instantiate(*blueprint);
    auto* scroll = root.GetComponent<BackgroundScroll>();
    // Setting the texture makes the shared material copy at once, ahead of Start. With no schemes,
    // or a first scheme without a background, the template's own picture stays.
    if (!levels.levelColourSchemes.empty() && levels.levelColourSchemes.front().background)
        scroll->SetBackgroundTexture(levels.levelColourSchemes.front().background);
    return *scroll;
}

}  // namespace vindle::EffectTemplates
