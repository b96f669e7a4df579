#pragma once
// UiSystem: runs the interface layer of its engine (add it after the InputSystem, so it reads
// this frame's touches; a RenderSystem draws what it adds).
//
// - Input phase: brings the layout up to date (layout.hpp), then turns touches into pointer
//   events (event_system.hpp) and answers the InputSystem's over-interface question: a finger
//   is over the interface while the event system is on and the finger's touch has a raycast
//   target under it this frame.
// - Animate phase: steps the controls' transitions.
// - Render phase: brings the layout up to date and adds every canvas's graphics to the draw
//   list after the world (canvas.hpp gives the order), each with the alpha of its canvas
//   groups and clipped by the masks above it; graphics wholly off screen or outside their
//   masks are left out. The list is framed by the main camera: without one nothing is drawn.
//
// It keeps a flattened copy of the canvases' trees, made again only when interface components
// come or go or transforms are re-parented or re-ordered, so a steady frame walks arrays and
// allocates nothing. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/engine_system.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {

class Camera;
class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Engine;
class GraphicRaycaster;
class LayoutGroup;
class Mask;
class SceneObject;
class Selectable;

class UiSystem final : public EngineSystem, public DrawContributor {
public:
    UiSystem();
    ~UiSystem() override;

    /// The running engine's interface system, or nullptr.
    static UiSystem* Current();

    void PollInput() override;
    void Animate() override;
    void AddCommands(DrawBuilder& out) override;

    /// Brings structure, canvas-group state and layout up to date.
    void UpdateLayout();
    /// This frame's touches as pointer events (PollInput does it after UpdateLayout).
    void ProcessPointers();

    /// The top-most raycast target under a screen point, or nullptr; `eventCamera` (if given)
    /// receives its canvas's event camera.
    Graphic* Raycast(Vec2 screenPoint, const Camera** eventCamera = nullptr);
    bool IsPointerOverUI(int fingerId) const;

    /// Whether the element is drawn this frame: active, under a canvas, with every canvas
    /// group above it visible (alpha above 0).
    bool IsShown(const RectTransform& rect) const;
    /// Whether touches can reach the element: shown, canvas raycaster on, no canvas group above
    /// letting touches through.
    bool CanBeHit(const RectTransform& rect) const;
    /// Whether the canvas groups above it allow interaction.
    bool GroupsAllowInteraction(const RectTransform& rect) const;
    /// The bounds on screen (pixels from the bottom-left) of the element's rectangle.
    UiRect ScreenRect(const RectTransform& rect);
    /// Clears `out`, then adds every element shown this frame, in draw order (for dumps of
    /// what is on screen).
    void CollectShown(std::vector<RectTransform*>& out) const;
    /// Clears `out`, then adds every element of the canvases, shown or not, in draw order.
    void CollectElements(std::vector<RectTransform*>& out) const;

    /// Times the flattened copy was made (tests and benchmarks watch it stay put).
    std::uint64_t StructureBuilds() const { return builds_; }
    std::size_t ElementCount() const { return nodes_.size(); }
    /// Graphics added to the last draw list.
    std::uint32_t DrawnLastFrame() const { return drawn_; }

private:
    struct Node {
        SceneObject* object = nullptr;
        RectTransform* rect = nullptr;
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        Mask* mask = nullptr;
        Canvas* canvas = nullptr;
        GraphicRaycaster* raycaster = nullptr;
        Selectable* selectable = nullptr;
        LayoutGroup* layoutGroup = nullptr;
        ContentSizeFitter* fitter = nullptr;
        int parent = -1;
        int end = 0;  // one past its last descendant
        int root = 0;
    };
    struct Root {
        Canvas* canvas = nullptr;
        int first = 0;
        int end = 0;
    };
    struct State {
        bool visible = false;
        bool interactable = true;
        bool blocks = true;
        bool raycast = false;
        float alpha = 1;
        int mask = -1;  // the nearest masking node above
        int clip = -1;  // its draw-list clip this frame
    };
    struct Pointer {
        bool inUse = false;
        bool ignored = false;  // began while input was off
        PointerEventData data;
        std::vector<Ref<SceneObject>> hovered;
    };

    bool NeedsRebuild() const;
    void Rebuild();
    void AddNode(SceneObject& object, int parent, int root);
    void ComputeState();
    void RunLayout();
    void GatherChildren(int node);
    int NodeOf(const RectTransform& rect) const;

    Pointer* FindPointer(int id);
    Pointer& NewPointer(int id);
    void HandleEnterExit(Pointer& p, SceneObject* target);
    /// Up to the press, a click when the touch may click over `clickOver` (none: no click), the
    /// end of a drag, then exits.
    void EndTouch(Pointer& p, SceneObject* clickOver);
    /// Ends a touch without a click and ignores its finger until it lifts.
    void Release(Pointer& p);
    void ReleaseAll();
    void EnsurePredicate();

    Engine* engine_;
    std::uint64_t structureVersion_ = 0;
    std::uint64_t builds_ = 0;
    std::vector<Node> nodes_;
    std::vector<Root> roots_;
    std::vector<State> state_;
    std::vector<int> layoutNodes_;
    std::vector<LayoutSizes> sizes_;  // two per node
    std::vector<LayoutChild> children_;
    std::vector<Canvas*> canvasScratch_;
    std::vector<Pointer> pointers_;
    std::vector<SceneObject*> chain_;
    InputSystem* predicateOn_ = nullptr;
    std::uint32_t drawn_ = 0;
};

namespace detail {
void RegisterSelectable(Selectable* selectable);
void UnregisterSelectable(Selectable* selectable);
}  // namespace detail

}  // namespace eng
