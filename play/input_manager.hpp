#pragma once
// InputManager: turns each frame's touches into the game's tap, release and hold events and
// into drags for the registered drag listeners. Polls its source once per frame, in its update.
//
// Frame order: release (every frame with no finger down), left tap, left hold, right tap, right
// hold, drag. A tap whose first finger is over an interface element ends the frame's work right
// there: what follows it (hold, the other tap, the drag) is skipped.
//
// Drag listener changes made with Add/RemoveDragListener take effect at the start of the next
// drag check, so a listener may add or remove itself or others from inside a drag call; a
// listener that was both added and removed before a check ends up removed. Listeners that are
// engine objects are dropped once destroyed.

#include <memory>
#include <vector>

#include "core/singleton.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/object.hpp"
#include "play/input_source.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class InputManager final : public Singleton<InputManager> {
public:
    InputManager();

    eng::Event<TapSides> OnTapDown;
    eng::Event<> OnTapRelease;
    eng::Event<TapSides> OnHoldDown;

    /// A drag is in progress.
    bool IsDragging() const { return isDragging_; }

    void AddDragListener(IDragListener& listener);
    void RemoveDragListener(IDragListener& listener);

    InputSource& CurrentInputSource() const { return *currentInputSource_; }
    /// Replaces the source the manager polls (the wake hook installs a TouchInputSource).
    void SetInputSource(std::unique_ptr<InputSource> source);

protected:
    void Awake() override;
    void Update() override;

private:
    struct DragEntry {
        IDragListener* listener = nullptr;
        eng::ObjectHandle owner{};  // null when the listener is no engine object

        bool Alive() const;
    };
    static DragEntry EntryFor(IDragListener& listener);
    static bool Contains(const std::vector<DragEntry>& set, const IDragListener* listener);
    static bool OverInterface();

    void DragCheck();

    std::unique_ptr<InputSource> currentInputSource_;
    bool isDragging_ = false;
    // Sets in the order listeners joined, so drag calls keep a fixed order.
    std::vector<DragEntry> dragListeners_;
    std::vector<DragEntry> addedDragListeners_;
    std::vector<DragEntry> removedDragListeners_;
};

}  // namespace vindle
