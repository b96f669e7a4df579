#pragma once
// ScrollRect: a scroll view. Its content (a child RectTransform, usually of the viewport) moves
// under the viewport (its own rectangle when unset) as a touch drags it, along the enabled
// directions, then coasts and settles:
// - Unrestricted content goes anywhere; Clamped content never leaves the viewport's bounds;
//   Elastic content may be pulled past them against a growing resistance and springs back
//   within `elasticity` seconds or so (a critically damped spring) once let go.
// - With inertia the content keeps the drag's speed after release, losing it by
//   `decelerationRate` per second, until it is under one unit a second: then it rests.
// Content smaller than the viewport counts as filling it, aligned by the content's pivot.
// Positions are anchored positions of the content (canvas units); the normalised position is 0
// at the left / bottom end and 1 at the right / top end. Runs on real time, in LateUpdate.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class ScrollRect final : public UIBehaviour,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
public:
    enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };

    /// Swappable: the view scrolls whatever content is set now.
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    /// The normalised position after each change.
    UiEvent<Vec2> onValueChanged;

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    /// The content's anchored position, read and written (only enabled axes move).
    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 position);
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);
    /// How far the content is outside its bounds (0 inside), in viewport units.
    Vec2 OutOfBounds() const;

    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 Size() const { return max - min; }
    };
    RectTransform* View() const;
    void UpdateBounds() const;
    /// The move that brings the content (shifted by `delta`) back inside the view.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetNormalized(float value, int axis);

    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 previous_{};
    bool hasPrevious_ = false;
    mutable Bounds view_{};
    mutable Bounds bounds_{};
};

}  // namespace eng
