#include "fx/circle_wipe.hpp"

#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"

namespace vindle {

namespace {

constexpr std::string_view kRoutineName = "EffectSeqeunce";

// Looked up once for every wipe.
int RadiusId() {
    static const int id = eng::PropertyToId(eng::ShaderProperty::kRadius);
    return id;
}

int ColourId() {
    static const int id = eng::PropertyToId(eng::ShaderProperty::kBarMaxColor);
    return id;
}

}  // namespace

void CircleWipe::Awake() {
    if (!thisRenderer)
        thisRenderer = GetSceneObject().GetComponent<eng::SpriteRenderer>();
    if (useImage)
        eng::Log::Error(
            "CircleWipe '{}': useImage is set, but there are no interface images yet; its sprite "
            "renderer draws the ring",
            Name());
    if (!thisRenderer)
        eng::Log::Error("CircleWipe '{}': no sprite renderer to draw the ring", Name());
    if (!useMaterialInstance) {
        TakeOwnMaterial();
        SetRadius(fill);
    }
}

void CircleWipe::OnEnable() {
    StartEffect();
}

void CircleWipe::SetColour(eng::Color colour) {
    if (useMaterialInstance)
        MakeInstance();
    else if (!mat)
        TakeOwnMaterial();  // coloured before its first activation, as groups do
    if (!mat) {
        eng::Log::Error("CircleWipe '{}': no material to colour", Name());
        return;
    }
    mat->SetColor(ColourId(), colour);
}

void CircleWipe::StartEffect() {
    fill = useCustomFill ? customFill : 1.0f;
    // Shown before any SetColour (the effect manager only activates it): still write to a copy
    // of its own, never to the material it shares with other wipes.
    if (!mat && useMaterialInstance)
        MakeInstance();
    SetRadius(fill);
    Scaled().SetLocalScale(eng::Vec3::Zero());
    // A replay while it plays starts over rather than running two effects on one ring.
    StopRoutine(kRoutineName);
    StartRoutine(EffectSeqeunce(), kRoutineName);
}

eng::Routine CircleWipe::EffectSeqeunce() {
    const float start = fill;
    float timer = 0;
    for (;;) {
        eng::Transform& scaled = Scaled();
        if (fill <= 0 && scaled.LocalScale().x >= maxScale) {
            GetSceneObject().SetActive(false);
            co_return;
        }
        timer += speed > 0 ? eng::Time::DeltaTime() / speed : 1.0f;
        const float t = eng::Clamp01(timer);
        fill = start * (1 - t);
        SetRadius(fill);
        const float scale = maxScale * t;
        scaled.SetLocalScale({scale, scale, scale});
        co_await eng::NextFrame{};
    }
}

eng::Transform& CircleWipe::Scaled() const {
    eng::Transform* own = thisTransform.Get();
    return own ? *own : GetTransform();
}

void CircleWipe::SetRadius(float value) {
    if (mat)
        mat->SetFloat(RadiusId(), value);
}

void CircleWipe::TakeOwnMaterial() {
    if (eng::SpriteRenderer* renderer = thisRenderer.Get()) {
        renderer->GetMaterial();
        mat = renderer->SharedMaterial();
    }
}

void CircleWipe::MakeInstance() {
    eng::SpriteRenderer* renderer = thisRenderer.Get();
    if (!renderer)
        return;
    mat = renderer->SharedMaterial()->Clone();
    renderer->SetSharedMaterial(mat);
}

}  // namespace vindle
