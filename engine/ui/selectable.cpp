/*
 * Turns pointer flags and interactability into a state, and eases tint and scale towards that
 * state's values. The pointer handlers only set flags; StepTransition notices that CurrentState
 * differs from the state last shown, has Apply start a fade from what is visible, and advances it.
 * Awake has to record the base scale before OnEnable applies the first state, since scales are
 * written as multiples of it. Button and Toggle add click actions on top.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

Selectable::~Selectable() {
    detail::UnregisterSelectable(this);
}

bool Selectable::IsInteractable() const {
    return interactable && groupsAllow_;
}

SelectionState Selectable::CurrentState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    // Both flags are needed: sliding off a held control leaves Pressed, and sliding back returns
    // to it, because pointerDown_ stays set until OnPointerUp.
    if (pointerDown_ && pointerInside_)
        return SelectionState::Pressed;
    if (pointerInside_)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::TargetTint() const {
    Color c;
    switch (CurrentState()) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    // The multiplier also scales alpha, and each channel is capped at 1: with 1.5, a channel of
    // 0.78 becomes 1 and an alpha of 0.5 becomes 0.75.
    const float k = colors.colorMultiplier;
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f),
            std::min(c.a * k, 1.0f)};
}

float Selectable::TargetScale() const {
    switch (CurrentState()) {
        case SelectionState::Normal:
            return scales.normalScale;
        case SelectionState::Highlighted:
            return scales.highlightedScale;
        case SelectionState::Pressed:
            return scales.pressedScale;
        case SelectionState::Disabled:
            return scales.disabledScale;
    }
    return 1;
}

Graphic* Selectable::TintTarget() const {
    if (Graphic* g = targetGraphic.Get())
        return g;
    return GetSceneObject().GetComponent<Graphic>();
}

Transform* Selectable::ScaleTarget() const {
    if (Transform* t = targetTransform.Get())
        return t;
    return &GetTransform();
}

void Selectable::Awake() {
    if (Transform* t = ScaleTarget())
        baseScale_ = t->LocalScale();
    awoke_ = true;
}

void Selectable::OnEnable() {
    detail::RegisterSelectable(this);
    Apply(true);
}

void Selectable::OnDisable() {
    detail::UnregisterSelectable(this);
    // Cleared so that enabling the control again does not start from an old hover or press.
    pointerInside_ = false;
    pointerDown_ = false;
    shown_ = SelectionState::Normal;
    moving_ = false;
    // A disabled control shows as it is at rest.
    if (colorTint)
        if (Graphic* g = TintTarget())
            g->SetTint(Color::White());
    if (scaleTransition)
        if (Transform* t = ScaleTarget())
            t->SetLocalScale(baseScale_);
}

void Selectable::Apply(bool instant) {
    const SelectionState state = CurrentState();
    Graphic* g = colorTint ? TintTarget() : nullptr;
    Transform* t = scaleTransition ? ScaleTarget() : nullptr;
    if (instant || fadeDuration <= 0) {
        shown_ = state;
        moving_ = false;
        if (g)
            g->SetTint(TargetTint());
        if (t)
            t->SetLocalScale(baseScale_ * TargetScale());
        return;
    }
    shown_ = state;
    // Starting from the visible tint and scale lets a fade interrupted halfway turn round without
    // a jump.
    fromTint_ = g ? g->Tint() : Color::White();
    // The factor is recovered from the x axis alone: base 2 and current 1.84 give 0.92. A zero
    // base would divide by zero, so it counts as 1.
    fromScale_ = t && baseScale_.x != 0 ? t->LocalScale().x / baseScale_.x : 1.0f;
    elapsed_ = 0;
    moving_ = true;
}

void Selectable::StepTransition(float dt) {
    // Runs before the moving_ test because Apply is what sets moving_; a state change in mid-fade
    // restarts the clock.
    if (CurrentState() != shown_)
        Apply(false);
    if (!moving_)
        return;
    elapsed_ += dt;
    const float t = fadeDuration > 0 ? Clamp01(elapsed_ / fadeDuration) : 1.0f;
    // The target is read again on each step, so colours edited during a fade still take effect.
    if (colorTint)
        if (Graphic* g = TintTarget())
            g->SetTint(Lerp(fromTint_, TargetTint(), t));
    if (scaleTransition)
        if (Transform* target = ScaleTarget())
            target->SetLocalScale(baseScale_ * (fromScale_ + (TargetScale() - fromScale_) * t));
    if (t >= 1)
        moving_ = false;
}

void Selectable::OnPointerEnter(PointerEventData& /*event*/) {
    pointerInside_ = true;
}

void Selectable::OnPointerExit(PointerEventData& /*event*/) {
    pointerInside_ = false;
}

void Selectable::OnPointerDown(PointerEventData& /*event*/) {
    pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& /*event*/) {
    pointerDown_ = false;
}

void Button::OnPointerClick(PointerEventData& /*event*/) {
    Press();
}

void Button::Press() {
    // Checked here as well as in the state, so a press from a script obeys the same rule as a
    // click.
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    onClick.Invoke();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Setting the same value again returns early, so a listener that writes the value back does
    // not loop.
    if (on == isOn_)
        return;
    // Value and graphic change before the listeners run, so a listener calling IsOn() reads the
    // new value.
    isOn_ = on;
    ShowGraphic();
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() const {
    if (Graphic* g = graphic.Get())
        g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& /*event*/) {
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!isOn_);
}

}  // namespace eng
