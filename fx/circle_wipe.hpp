#pragma once
// CircleWipe: a coloured ring that grows from nothing to maxScale while it thins to nothing,
// linearly over `speed` seconds of game time, then hides its object. Enabling the object plays
// it (again); an idle wipe is an inactive object. The death and coin wipes of the effect manager
// are such objects.
//
// The ring is the sprite renderer's shape drawn through a Ring material: "_Radius" is the band's
// share of the radius (1 a disc, 0 nothing) and "_Barmaxcolor" its colour. With useImage the
// ring is an interface image instead (a wipe on a canvas), drawn through the same material.
//
// Material: by default the wipe drives a copy of its own, made from the material of whichever
// element draws the ring when it wakes. With useMaterialInstance every SetColour gives that
// element a fresh copy first, so wipes that start from one authored material never recolour
// each other.

#include "engine/core/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/graphic.hpp"

namespace vindle {

class CircleWipe final : public eng::Component {
public:
    /// The scaled transform; none: this object's.
    eng::Ref<eng::Transform> thisTransform;
    eng::Ref<eng::SpriteRenderer> thisRenderer;
    /// The ring when useImage is set; none: the object's own image, taken when it wakes.
    eng::Ref<eng::Image> image;
    /// The ring is `image`, not the sprite renderer.
    bool useImage = false;
    /// The material whose "_Radius" and "_Barmaxcolor" the wipe writes.
    eng::MaterialRef mat;
    /// The value last written to "_Radius".
    float fill = 1;
    /// Seconds the effect lasts; zero or less plays it in one frame.
    float speed = 1;
    /// The uniform scale it ends at.
    float maxScale = 1;
    bool useMaterialInstance = false;
    /// Start fill with useCustomFill; otherwise 1.
    bool useCustomFill = false;
    float customFill = 1;

    /// Colours the ring; with useMaterialInstance on a new copy of the drawing element's
    /// material.
    void SetColour(eng::Color colour);
    /// Restarts the effect from scale 0; enabling the component calls it.
    void StartEffect();

    void Awake() override;
    void OnEnable() override;

private:
    eng::Routine EffectSeqeunce();
    eng::Transform& Scaled() const;
    void SetRadius(float value);
    /// A private copy of the drawing element's material, kept as mat.
    void MakeInstance();
    /// The drawing element's own material (copied once from a shared one), kept as mat.
    void TakeOwnMaterial();
    /// The material the drawing element has now, and giving it one.
    eng::MaterialRef DrawnMaterial();
    /// `image`, found on the object when unset.
    eng::Image* RingImage();
    void SetDrawnMaterial(const eng::MaterialRef& material);
};

}  // namespace vindle
