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
    if (useImage) {
        if (!RingImage())
            eng::Log::Error("CircleWipe '{}': useImage, but no image draws the ring", Name());
    } else {
        if (!thisRenderer)
            thisRenderer = GetSceneObject().GetComponent<eng::SpriteRenderer>();
        if (!thisRenderer)
            eng::Log::Error("CircleWipe '{}': no sprite renderer to draw the ring", Name());
    }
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

eng::Image* CircleWipe::RingImage() {
    // Groups colour their wipes before showing them, so before they woke.
    if (!image)
        image = GetSceneObject().GetComponent<eng::Image>();
    return image.Get();
}

eng::MaterialRef CircleWipe::DrawnMaterial() {
    if (useImage) {
        const eng::Image* ring = RingImage();
        return ring ? ring->material : nullptr;
    }
    const eng::SpriteRenderer* renderer = thisRenderer.Get();
    return renderer ? renderer->SharedMaterial() : nullptr;
}

void CircleWipe::SetDrawnMaterial(const eng::MaterialRef& material) {
    if (useImage) {
        if (eng::Image* ring = RingImage())
            ring->material = material;
    } else if (eng::SpriteRenderer* renderer = thisRenderer.Get()) {
        renderer->SetSharedMaterial(material);
    }
}

void CircleWipe::TakeOwnMaterial() {
    if (!useImage) {
        if (eng::SpriteRenderer* renderer = thisRenderer.Get()) {
            renderer->GetMaterial();
            mat = renderer->SharedMaterial();
        }
        return;
    }
    // An image draws with whatever it is given, shared or not: drive a copy of its own, so the
    // authored material and other rings keep their look.
    const eng::MaterialRef drawn = DrawnMaterial();
    if (drawn && drawn != mat) {
        mat = drawn->Clone();
        SetDrawnMaterial(mat);
    }
}

void CircleWipe::MakeInstance() {
    const eng::MaterialRef drawn = DrawnMaterial();
    if (!drawn)
        return;
    mat = drawn->Clone();
    SetDrawnMaterial(mat);
}

}  // namespace vindle
