/*
 * Builds the engine and scene that the interface tests start from, and gives them helpers to add
 * elements, queue touches, run frames and read back the draw list. Down, Move and Up only put
 * events into a queue; nothing reacts until Frame steps the engine, so a test calls Frame after
 * each touch step that must be seen on its own. The screen size and text measurer are global
 * state, which the destructor puts back for the next test.
 */
#pragma once
// A running engine with input, interface and headless render systems, a main camera (size 5
// at z -15), an event system and a screen overlay canvas (reference 1080 x 1920, match 0.5)
// with a raycaster, on the virtual 1080 x 1920 screen: one canvas unit is one screen pixel.
// Touches are queued for the next frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_measure.hpp"
#include "engine/ui/ui_system.hpp"

namespace ui_test {

class QueueSource final : public eng::InputSource {
public:
    void Push(const eng::InputEvent& e) { queued_.push_back(e); }
    void Poll(std::vector<eng::InputEvent>& out) override {
        // Events are appended in the order they were pushed, and the queue is then emptied so that
        // each one is delivered once.
        out.insert(out.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

private:
    std::vector<eng::InputEvent> queued_;
};

// Placement of an element in its parent; the defaults give a 100 x 100 box at the centre. The size
// is a size delta: between anchors that lie apart it is added to their span, so width 0 with
// anchors x 0 and 1 is the parent's full width.
struct Layout {
    eng::Vec2 anchorMin{0.5f, 0.5f};
    eng::Vec2 anchorMax{0.5f, 0.5f};
    eng::Vec2 pivot{0.5f, 0.5f};
    eng::Vec2 position{0, 0};
    eng::Vec2 size{100, 100};
};

class UiFixture : public ::testing::Test {
protected:
    // The member initialisers at the end of the class have already made the engine and its systems
    // when this body runs.
    UiFixture() {
        eng::Screen::ResetSize();
        eng::SceneObject& cam = eng::CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -15});
        camera = &cam.AddComponent<eng::Camera>();
        eventSystemObject = &eng::CreateObject("EventSystem");
        eventSystem = &eventSystemObject->AddComponent<eng::EventSystem>();
        canvas = &MakeCanvas("Canvas");
    }
    ~UiFixture() override {
        eng::Screen::ResetSize();
        eng::SetTextMeasurer(nullptr);
    }

    eng::Canvas& MakeCanvas(const std::string& name,
                            eng::RenderMode mode = eng::RenderMode::ScreenSpaceOverlay) {
        eng::SceneObject& o = eng::CreateUiObject(name);
        eng::Canvas& c = o.AddComponent<eng::Canvas>();
        c.SetRenderMode(mode);
        o.AddComponent<eng::GraphicRaycaster>();
        return c;
    }

    eng::Transform& Root() { return canvas->GetTransform(); }

    // A null parent means the canvas. Anchors and pivot are set before size and position because
    // the latter two are measured relative to them.
    eng::RectTransform& Element(const std::string& name, eng::Transform* parent,
                                const Layout& l = {}) {
        eng::SceneObject& o = eng::CreateUiObject(name, parent ? parent : &Root());
        auto& r = *o.GetComponent<eng::RectTransform>();
        r.SetAnchors(l.anchorMin, l.anchorMax);
        r.SetPivot(l.pivot);
        r.SetSizeDelta(l.size);
        r.SetAnchoredPosition(l.position);
        return r;
    }

    template <class T>
    T& Add(const std::string& name, eng::Transform* parent = nullptr, const Layout& l = {}) {
        return Element(name, parent, l).GetSceneObject().template AddComponent<T>();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.Frame(1.0f / 60.0f);
    }
    void Down(eng::Vec2 p, int finger = 0) { source->Push(eng::InputEvent::FingerDown(finger, p)); }
    void Move(eng::Vec2 p, int finger = 0) { source->Push(eng::InputEvent::FingerMove(finger, p)); }
    void Up(eng::Vec2 p, int finger = 0) { source->Push(eng::InputEvent::FingerUp(finger, p)); }
    /// Down on one frame, up on the next.
    void Tap(eng::Vec2 p) {
        Down(p);
        Frame();
        Up(p);
        Frame();
    }

    const eng::DrawList& List() const { return render.LastDrawList(); }
    /// Commands of the interface, in draw order.
    std::vector<const eng::DrawCommand*> InterfaceCommands() const {
        // The pointers lead into the last draw list and are not copies, so read them before
        // running another Frame.
        std::vector<const eng::DrawCommand*> out;
        for (const eng::DrawCommand& c : List().commands)
            if (c.key.interfaceOrder > 0)
                out.push_back(&c);
        return out;
    }
    /// Camera-space point of a screen pixel.
    eng::Vec2 View(eng::Vec2 screen) const {
        // Camera units per pixel: twice the orthographic size is the visible height, so size 5 on
        // 1920 pixels gives 10 / 1920. Pixel (540, 960) maps to (0, 0) and the top edge to y 5.
        const float k = 2 * camera->OrthographicSize() / static_cast<float>(eng::Screen::Height());
        return {(screen.x - static_cast<float>(eng::Screen::Width()) * 0.5f) * k,
                (screen.y - static_cast<float>(eng::Screen::Height()) * 0.5f) * k};
    }

    eng::Engine engine;
    // Must stay declared before `input`, whose initialiser assigns it. Declared after, its own
    // null initialiser would run later and wipe the pointer. `engine` has to come first for the
    // same reason: the systems below are added to it.
    QueueSource* source = nullptr;
    eng::InputSystem& input = engine.AddSystem<eng::InputSystem>([this] {
        auto s = std::make_unique<QueueSource>();
        // The input system takes ownership of the source; this raw pointer lets the touch helpers
        // go on pushing events into it.
        source = s.get();
        return s;
    }());
    eng::UiSystem& ui = engine.AddSystem<eng::UiSystem>();
    eng::RenderSystem& render = engine.AddSystem<eng::RenderSystem>();
    eng::Camera* camera = nullptr;
    eng::SceneObject* eventSystemObject = nullptr;
    eng::EventSystem* eventSystem = nullptr;
    eng::Canvas* canvas = nullptr;
};

inline void ExpectNear(eng::Vec2 actual, eng::Vec2 expected, float tolerance = 1e-2f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace ui_test
