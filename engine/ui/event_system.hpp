#pragma once
// Pointer events: what the interface system tells the elements a touch is doing.
//
// Each frame the interface system takes every touch (the mouse is finger 0 on the desktop):
// - it finds the top-most raycast target under it (the reverse of draw order);
// - enter and exit go to the objects the touch comes onto and leaves (every object of the
//   hierarchy between the two hits and their common ancestor);
// - down goes to the first object up from the hit that handles it; that object (or, when none
//   handles down, the first that handles clicks) is the press; the first object up from the hit
//   that handles dragging is the drag target and hears InitializePotentialDrag;
// - once the touch has moved `pixelDragThreshold` screen pixels from where it went down it can
//   no longer click; a drag target hears BeginDrag then Drag each frame it moves, and a press
//   that is not the drag target hears Up at once;
// - when the touch ends, up goes to the press, a click to it when the touch is still eligible
//   and ends over an object whose click handler is the press, and EndDrag to a dragging target;
//   then the touch exits whatever it was over.
// Handlers are components implementing the interfaces below; only enabled ones on active
// objects hear anything, and each call is an error boundary.
//
// EventSystem is the switch: while no enabled EventSystem sits on an active object no touch
// reaches the interface and nothing counts as over it. Turning it off mid-touch ends every
// touch in progress without a click (up, end drag, exit); a touch that began while it was off
// is ignored until it ends.

#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class Camera;
class Component;
class Graphic;
class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    /// Screen pixels from the bottom-left corner.
    Vec2 position;
    /// Movement since the last frame.
    Vec2 delta;
    Vec2 pressPosition;
    bool dragging = false;
    bool eligibleForClick = false;
    /// The raycast target under the touch this frame.
    Ref<Graphic> hit;
    /// The object the touch is over (the hit's), the press and the drag target.
    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> pointerDrag;
    /// The event camera of the canvas the touch went down on / is over (nullptr for overlay
    /// canvases): what RectTransformUtility wants for the conversions.
    const Camera* pressEventCamera = nullptr;
    const Camera* enterEventCamera = nullptr;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& event) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& event) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};

class EventSystem final : public UIBehaviour {
public:
    /// Screen pixels a touch may move and still click.
    float pixelDragThreshold = 10;

    /// The most recently enabled EventSystem of the running engine that is active and enabled,
    /// or nullptr: no interface input then.
    static EventSystem* Current();

    ~EventSystem() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
