/*
 * Turns the raw events of each poll into one frame's touches, keys and mouse state. PollInput ages
 * the previous frame's state, applies the waiting events and then the new ones, and rebuilds the
 * touch list from the fingers. An event that would change a finger twice in a frame goes to
 * carried_ and leads the next poll. The Input functions at the end read whichever system is
 * current and fall back to empty answers without one.
 */
#include "engine/input/input_system.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/input/input.hpp"

namespace eng {

namespace {

// Live systems in the order made; the last is current.
std::vector<InputSystem*>& Live() {
    static std::vector<InputSystem*> live;
    return live;
}

bool ValidKey(KeyCode key) {
    // None is 0 and fails the test, so asking for it reads false and events carrying it are
    // dropped.
    const int i = static_cast<int>(key);
    return i > 0 && i < kKeyCodeCount;
}

bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtonCount;
}

}  // namespace

InputSystem::InputSystem(std::unique_ptr<InputSource> source) : source_(std::move(source)) {
    Live().push_back(this);
}

InputSystem::~InputSystem() {
    auto& live = Live();
    // Removed by value, not popped, because systems may be destroyed in any order. If the current
    // one goes, the one made before it takes over.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

InputSystem* InputSystem::Current() {
    return Live().empty() ? nullptr : Live().back();
}

void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    // Fingers, held keys and carried events are left alone, so a touch begun by the old source
    // stays down until an up or cancel with the same id arrives.
    source_ = std::move(source);
}

// Must run once per frame: each call ends the previous frame's down and up flags and drops its
// finished touches.
void InputSystem::PollInput() {
    // Touches that ended last frame are gone now.
    std::erase_if(fingers_, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
    });
    for (Finger& f : fingers_) {
        // The baseline for this frame's delta, taken before any event moves the finger.
        f.framePosition = f.position;
        f.changed = false;
    }
    // Only the one-frame flags are cleared; the held arrays last until an up event arrives.
    keyDown_.fill(false);
    keyUp_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);

    // What waited from last frame comes first; it may have to wait again.
    events_.clear();
    // Leaves carried_ empty, ready to collect what Apply defers during this poll.
    events_.swap(carried_);
    // Must be emptied before Apply runs, or the carried events would find their finger still
    // marked and wait forever.
    deferredFingers_.clear();
    if (source_)
        source_->Poll(events_);
    // Apply adds to carried_ and never to events_, so the loop's iterators stay valid.
    for (const InputEvent& e : events_)
        Apply(e);

    // Rebuilding may move the storage, so a span from Touches() should not be kept past the next
    // poll.
    touches_.clear();
    for (Finger& f : fingers_) {
        // Only the net movement counts: a finger that moves away and back between polls is
        // Stationary. One going from (100, 200) to (110, 200) is Moved with delta (10, 0).
        if (!f.changed)
            f.phase = f.position.x == f.framePosition.x && f.position.y == f.framePosition.y
                          ? TouchPhase::Stationary
                          : TouchPhase::Moved;
        // A finger can go down and move within one poll, which leaves position and framePosition
        // apart, so Began needs its own zero.
        const Vec2 delta = f.phase == TouchPhase::Began ? Vec2{} : f.position - f.framePosition;
        touches_.push_back({f.id, f.position, delta, f.phase});
    }
}

// The pointer goes into fingers_ and is good only until that vector next grows or shrinks.
InputSystem::Finger* InputSystem::Find(int id) {
    for (Finger& f : fingers_)
        if (f.id == id)
            return &f;
    return nullptr;
}

bool InputSystem::IsDeferred(int id) const {
    return std::find(deferredFingers_.begin(), deferredFingers_.end(), id) !=
           deferredFingers_.end();
}

void InputSystem::Defer(const InputEvent& event) {
    // The id is listed once however many of its events wait; the events themselves are all kept,
    // in order.
    if (!IsDeferred(event.code))
        deferredFingers_.push_back(event.code);
    carried_.push_back(event);
}

void InputSystem::Apply(const InputEvent& e) {
    if (e.IsFinger()) {
        // Once one of a finger's events waits, the rest of them wait behind it.
        if (IsDeferred(e.code)) {
            Defer(e);
            return;
        }
        Finger* f = Find(e.code);
        // Last frame's finished touches are already erased, so this means the finger ended earlier
        // in this same poll.
        const bool ended = f && (f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled);
        switch (e.type) {
            case InputEventType::FingerDown:
                if (!f)
                    fingers_.push_back({e.code, e.position, e.position, TouchPhase::Began, true});
                else if (ended)
                    Defer(e);  // a new touch with the same finger: next frame
                else
                    f->position = e.position;  // a repeated down: the touch goes on
                break;
            case InputEventType::FingerMove:
                // A move for a finger that is not down matches neither branch and is dropped.
                if (f && ended)
                    Defer(e);
                else if (f)
                    f->position = e.position;
                break;
            case InputEventType::FingerUp:
            case InputEventType::FingerCancel:
                if (!f)
                    break;
                // If down, up, down, up arrive in one poll, this frame lists Began and three
                // events wait. The next frame lists Ended and the last two wait again, then come
                // Began and Ended on the two frames after.
                if (f->changed) {
                    Defer(e);  // began (or already ended) this frame
                    break;
                }
                // An up or cancel without a position ends the touch where it last was.
                if (e.hasPosition)
                    f->position = e.position;
                f->phase =
                    e.type == InputEventType::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
                f->changed = true;
                break;
            default:
                break;
        }
        return;
    }

    switch (e.type) {
        case InputEventType::KeyDown:
        case InputEventType::KeyUp: {
            const auto key = static_cast<KeyCode>(e.code);
            if (!ValidKey(key))
                return;
            const auto i = static_cast<std::size_t>(e.code);
            // Repeated downs while the key is held set nothing, so key repeat does not read as new
            // presses. An up for a key that is not held is ignored as well.
            if (e.type == InputEventType::KeyDown && !keyHeld_[i]) {
                keyHeld_[i] = true;
                keyDown_[i] = true;
            } else if (e.type == InputEventType::KeyUp && keyHeld_[i]) {
                keyHeld_[i] = false;
                keyUp_[i] = true;
            }
            return;
        }
        case InputEventType::MouseDown:
        case InputEventType::MouseUp: {
            // Runs before the button check, so even a button outside the range updates the pointer
            // position.
            if (e.hasPosition)
                mousePosition_ = e.position;
            if (!ValidButton(e.code))
                return;
            const auto i = static_cast<std::size_t>(e.code);
            if (e.type == InputEventType::MouseDown && !mouseHeld_[i]) {
                mouseHeld_[i] = true;
                mouseDown_[i] = true;
            } else if (e.type == InputEventType::MouseUp && mouseHeld_[i]) {
                mouseHeld_[i] = false;
                mouseUp_[i] = true;
            }
            return;
        }
        case InputEventType::MouseMove:
            mousePosition_ = e.position;
            return;
        default:
            return;
    }
}

bool InputSystem::GetKey(KeyCode key) const {
    return ValidKey(key) && keyHeld_[static_cast<std::size_t>(key)];
}
bool InputSystem::GetKeyDown(KeyCode key) const {
    return ValidKey(key) && keyDown_[static_cast<std::size_t>(key)];
}
bool InputSystem::GetKeyUp(KeyCode key) const {
    return ValidKey(key) && keyUp_[static_cast<std::size_t>(key)];
}
bool InputSystem::GetMouseButton(int button) const {
    return ValidButton(button) && mouseHeld_[static_cast<std::size_t>(button)];
}
bool InputSystem::GetMouseButtonDown(int button) const {
    return ValidButton(button) && mouseDown_[static_cast<std::size_t>(button)];
}
bool InputSystem::GetMouseButtonUp(int button) const {
    return ValidButton(button) && mouseUp_[static_cast<std::size_t>(button)];
}

void InputSystem::SetPointerOverUIPredicate(std::function<bool(int)> predicate) {
    overUI_ = std::move(predicate);
}

bool InputSystem::IsPointerOverUI(int fingerId) const {
    // An empty std::function throws when called, so it is tested first.
    return overUI_ && overUI_(fingerId);
}

// --- Input facade ---------------------------------------------------------------------------

namespace Input {

int TouchCount() {
    const InputSystem* s = InputSystem::Current();
    return s ? static_cast<int>(s->Touches().size()) : 0;
}

Touch GetTouch(int index) {
    // Without a current system the span is empty, so every index throws.
    const auto touches = Touches();
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
        throw std::out_of_range("Input::GetTouch(" + std::to_string(index) + ") with " +
                                std::to_string(touches.size()) + " touches");
    return touches[static_cast<std::size_t>(index)];
}

std::span<const Touch> Touches() {
    const InputSystem* s = InputSystem::Current();
    // The span views the system's own storage and is lost when that system is destroyed.
    return s ? s->Touches() : std::span<const Touch>{};
}

bool GetKey(KeyCode key) {
    const InputSystem* s = InputSystem::Current();
    return s && s->GetKey(key);
}
bool GetKeyDown(KeyCode key) {
    const InputSystem* s = InputSystem::Current();
    return s && s->GetKeyDown(key);
}
bool GetKeyUp(KeyCode key) {
    const InputSystem* s = InputSystem::Current();
    return s && s->GetKeyUp(key);
}
bool GetMouseButton(int button) {
    const InputSystem* s = InputSystem::Current();
    return s && s->GetMouseButton(button);
}
bool GetMouseButtonDown(int button) {
    const InputSystem* s = InputSystem::Current();
    return s && s->GetMouseButtonDown(button);
}
bool GetMouseButtonUp(int button) {
    const InputSystem* s = InputSystem::Current();
    return s && s->GetMouseButtonUp(button);
}
Vec2 MousePosition() {
    const InputSystem* s = InputSystem::Current();
    return s ? s->MousePosition() : Vec2{};
}

bool IsPointerOverUI(int fingerId) {
    const InputSystem* s = InputSystem::Current();
    return s && s->IsPointerOverUI(fingerId);
}

}  // namespace Input

}  // namespace eng
