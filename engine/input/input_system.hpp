#pragma once
// InputSystem: polls its InputSource in the input phase and builds the frame's input state,
// which game code reads through the Input facade (input.hpp).
//
// Touch rules:
// - A touch lives from the frame its finger goes down (Began) to the frame it goes up (Ended) or
//   is cancelled (Canceled); that last frame still lists it. In between it is Moved on frames
//   its position changed and Stationary on the others.
// - A finger changes state at most once a frame: one that goes down and up between two polls is
//   listed Began on this frame and Ended on the next, so a quick tap is never lost. Events that
//   would make a second change wait for the next frame, in order.
// - Touches are listed in the order their fingers went down.
// Keys and mouse buttons: down / up this frame, and held. A key pressed and released between two
// polls reads down and up on the same frame (and not held).

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/input/input_source.hpp"
#include "engine/scene/engine_system.hpp"

namespace eng {

class InputSystem final : public EngineSystem {
public:
    /// The most recently made system is current (the one Input reads) until it is destroyed.
    explicit InputSystem(std::unique_ptr<InputSource> source = nullptr);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Current();

    /// Replaces the source; the touches in progress carry on from the new source's events.
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* Source() const { return source_.get(); }

    void PollInput() override;

    std::span<const Touch> Touches() const { return touches_; }
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 MousePosition() const { return mousePosition_; }

    /// The interface layer answers "is this finger over one of my elements".
    void SetPointerOverUIPredicate(std::function<bool(int fingerId)> predicate);
    bool IsPointerOverUI(int fingerId) const;

private:
    struct Finger {
        int id;
        Vec2 position;
        Vec2 framePosition;  // where the previous frame listed it
        TouchPhase phase;
        bool changed;  // began, ended or was cancelled this frame
    };

    void Apply(const InputEvent& event);
    Finger* Find(int id);
    void Defer(const InputEvent& event);
    bool IsDeferred(int id) const;

    std::unique_ptr<InputSource> source_;
    std::vector<InputEvent> events_;
    std::vector<InputEvent> carried_;  // waiting for the next frame
    std::vector<int> deferredFingers_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;

    std::array<bool, kKeyCodeCount> keyHeld_{};
    std::array<bool, kKeyCodeCount> keyDown_{};
    std::array<bool, kKeyCodeCount> keyUp_{};
    std::array<bool, kMouseButtonCount> mouseHeld_{};
    std::array<bool, kMouseButtonCount> mouseDown_{};
    std::array<bool, kMouseButtonCount> mouseUp_{};
    Vec2 mousePosition_;

    std::function<bool(int)> overUI_;
};

}  // namespace eng
