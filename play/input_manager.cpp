/*
 * Polls the current input source once per update and raises tap, release and hold events from it,
 * then runs the drag check. Drag listeners wait in two pending lists until that check merges them
 * into the live set, and each entry carries an engine handle so a destroyed listener is skipped.
 * The drag flag spans frames: a begin sets it, and moves or an end count only while it is set.
 */
#include "play/input_manager.hpp"

#include <algorithm>

#include "engine/input/input.hpp"

namespace vindle {

// Update dereferences the source without a null check, so one exists from construction on.
InputManager::InputManager() : currentInputSource_(std::make_unique<NullInputSource>()) {}

void InputManager::Awake() {
    Singleton<InputManager>::Awake();
    currentInputSource_ = std::make_unique<TouchInputSource>();
}

// A null argument is ignored, which keeps currentInputSource_ non-null. Awake installs its own
// source, so one set earlier is replaced.
void InputManager::SetInputSource(std::unique_ptr<InputSource> source) {
    if (source)
        currentInputSource_ = std::move(source);
}

// An entry without an owner always counts as alive, so a listener that is no engine object must be
// removed before it is destroyed.
bool InputManager::DragEntry::Alive() const {
    return owner.IsNull() || eng::detail::Resolve(owner) != nullptr;
}

InputManager::DragEntry InputManager::EntryFor(IDragListener& listener) {
    DragEntry entry;
    entry.listener = &listener;
    if (auto* object = dynamic_cast<eng::Object*>(&listener))
        entry.owner = object->Handle();
    return entry;
}

bool InputManager::Contains(const std::vector<DragEntry>& set, const IDragListener* listener) {
    return std::any_of(set.begin(), set.end(),
                       [listener](const DragEntry& e) { return e.listener == listener; });
}

void InputManager::AddDragListener(IDragListener& listener) {
    if (!Contains(addedDragListeners_, &listener))
        addedDragListeners_.push_back(EntryFor(listener));
}

void InputManager::RemoveDragListener(IDragListener& listener) {
    if (!Contains(removedDragListeners_, &listener))
        removedDragListeners_.push_back(EntryFor(listener));
}

bool InputManager::OverInterface() {
    return eng::Input::TouchCount() > 0 &&
           eng::Input::IsPointerOverUI(eng::Input::GetTouch(0).fingerId);
}

void InputManager::Update() {
    InputSource& source = *currentInputSource_;
    source.Update();
    if (source.DidTapRelease())
        OnTapRelease.Raise();
    if (source.DidTapLeft()) {
        if (OverInterface())
            return;
        OnTapDown.Raise(TapSides::Left);
    }
    if (source.IsHoldingSide(TapSides::Left))
        OnHoldDown.Raise(TapSides::Left);
    if (source.DidTapRight()) {
        if (OverInterface())
            return;
        OnTapDown.Raise(TapSides::Right);
    }
    if (source.IsHoldingSide(TapSides::Right))
        OnHoldDown.Raise(TapSides::Right);
    DragCheck();
}

void InputManager::DragCheck() {
    for (const DragEntry& e : addedDragListeners_)
        if (!Contains(dragListeners_, e.listener))
            dragListeners_.push_back(e);
    for (const DragEntry& e : removedDragListeners_)
        std::erase_if(dragListeners_,
                      [&e](const DragEntry& d) { return d.listener == e.listener; });
    addedDragListeners_.clear();
    removedDragListeners_.clear();
    // Runs after the merge, so a listener destroyed while still pending is dropped too.
    std::erase_if(dragListeners_, [](const DragEntry& d) { return !d.Alive(); });

    // The touch source's single-touch queries below throw when no finger is down.
    if (eng::Input::TouchCount() == 0)
        return;
    InputSource& source = *currentInputSource_;
    const eng::Vec2 position = source.GetCurrentPosition();
    // Index loops: a listener may destroy another mid-call; changes to the set wait for the
    // next check, so the vector itself does not change under us.
    if (source.IsTouchDown() && !isDragging_) {
        // Set before the calls, so a listener that asks IsDragging() already sees true; the end
        // case clears it first in the same way.
        isDragging_ = true;
        for (std::size_t i = 0; i < dragListeners_.size(); ++i)
            if (dragListeners_[i].Alive())
                dragListeners_[i].listener->OnBeginDrag(position);
    }
    if (source.IsTouching() && isDragging_) {
        for (std::size_t i = 0; i < dragListeners_.size(); ++i)
            if (dragListeners_[i].Alive())
                dragListeners_[i].listener->OnDrag(position);
    }
    if (source.IsTouchUp() && isDragging_) {
        isDragging_ = false;
        for (std::size_t i = 0; i < dragListeners_.size(); ++i)
            if (dragListeners_[i].Alive())
                dragListeners_[i].listener->OnEndDrag(position);
    }
}

}  // namespace vindle
