#pragma once
// Controls: Selectable (the shared states and transitions), Button and Toggle.
//
// A control is interactable when its own flag is on and every canvas group above it is
// interactable. Its state is Disabled when it is not, else Pressed while a touch that went
// down on it is held over it, Highlighted while a touch is over it, Normal otherwise. Each
// state change eases, over `fadeDuration` seconds of real time, the target graphic's tint to
// the state's colour (with colorTint) and the target transform's scale to the state's factor
// of its scale when the control woke (with scaleTransition); enabling the control sets them at
// once.
//
// Button.onClick runs on a click while the button is interactable; Toggle flips isOn on a
// click, shows its `graphic` only while on and runs onValueChanged. Listeners may capture
// anything they need, such as an argument for a shared handler:
//     play.onClick.AddListener([this, &wipe] { OnPlayButton(wipe); }, this);

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class Graphic;
class Transform;

/// Listeners kept by a control for as long as it lives. A listener added with an owner object
/// is dropped once that object is destroyed. An exception escaping a listener is logged by the
/// interface system and ends that invocation.
template <class... Args>
class UiEvent {
public:
    void AddListener(std::function<void(Args...)> listener, const Object* owner = nullptr) {
        if (!listener)
            return;
        if (owner) {
            const ObjectHandle handle = owner->Handle();
            joins_.push_back(event_.Add([handle, fn = std::move(listener)](Args... args) {
                if (detail::Resolve(handle))
                    fn(args...);
            }));
        } else {
            joins_.push_back(event_.Add(std::move(listener)));
        }
    }
    void RemoveAllListeners() {
        joins_.clear();
        event_.Clear();
    }
    int ListenerCount() const { return event_.Count(); }
    void Invoke(Args... args) { event_.Raise(args...); }

private:
    Event<Args...> event_;
    std::vector<Subscription> joins_;
};

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

struct ScaleBlock {
    float normalScale = 1;
    float highlightedScale = 1;
    float pressedScale = 0.92f;
    float disabledScale = 1;
};

class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    bool interactable = true;
    /// Tinted by the colour transition; the graphic on this object when unset.
    Ref<Graphic> targetGraphic;
    /// Scaled by the scale transition; this object's transform when unset.
    Ref<Transform> targetTransform;
    bool colorTint = true;
    ColorBlock colors;
    bool scaleTransition = false;
    ScaleBlock scales;
    /// Seconds of real time a transition takes.
    float fadeDuration = 0.1f;

    /// Its own flag and every canvas group above it.
    ~Selectable() override;

    bool IsInteractable() const;
    SelectionState CurrentState() const;
    /// The tint and scale factor the transition is heading for.
    Color TargetTint() const;
    float TargetScale() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerEnter(PointerEventData& event) override;
    void OnPointerExit(PointerEventData& event) override;
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;

    /// Advances the transitions by `dt` real seconds (the interface system calls it).
    void StepTransition(float dt);
    /// Whether the canvas groups above allow interaction (kept by the interface system).
    void SetGroupsAllowInteraction(bool allowed) { groupsAllow_ = allowed; }

protected:
    Selectable() = default;

private:
    Graphic* TintTarget() const;
    Transform* ScaleTarget() const;
    void Apply(bool instant);

    bool groupsAllow_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    Vec3 baseScale_{1, 1, 1};
    bool awoke_ = false;
    // The transition under way.
    SelectionState shown_ = SelectionState::Normal;
    Color fromTint_ = Color::White();
    float fromScale_ = 1;
    float elapsed_ = 0;
    bool moving_ = false;
};

class Button final : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& event) override;
    /// What a click does, for scripts that press buttons by name.
    void Press();
};

class Toggle final : public Selectable, public IPointerClickHandler {
public:
    /// Shown while on (the check mark).
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    /// Runs onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnEnable() override;
    void OnPointerClick(PointerEventData& event) override;

private:
    void ShowGraphic() const;
    bool isOn_ = true;
};

}  // namespace eng
