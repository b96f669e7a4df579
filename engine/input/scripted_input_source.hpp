#pragma once
// ScriptedInputSource: input written down ahead of time, by frame. The seam of every headless
// run and test.
//
// Script text, one event per line; '#' starts a comment, blank lines are skipped:
//
//   <frame> down <finger> <x> <y>        a finger touches the screen
//   <frame> move <finger> <x> <y>
//   <frame> up <finger> [<x> <y>]        without a position it lifts where it last was
//   <frame> cancel <finger>
//   <frame> key_down <key>               key by name: Space, C, RightArrow (any case)
//   <frame> key_up <key>
//   <frame> mouse_down <button> <x> <y>  button 0 left, 1 right, 2 middle
//   <frame> mouse_up <button> <x> <y>
//   <frame> mouse_move <x> <y>
//
// Frames count this source's polls from 1 (the first frame it serves is frame 1). Events of one
// frame are delivered in the order written; lines need not be sorted by frame. Pixels have the
// origin at the bottom-left. Example: a tap on the right half held for two frames:
//
//   1 down 0 900 500
//   3 up 0

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input_source.hpp"

namespace eng {

class ScriptedInputSource final : public InputSource {
public:
    ScriptedInputSource() = default;
    /// Throws std::invalid_argument naming the line for anything it cannot read.
    explicit ScriptedInputSource(std::string_view script);

    /// Adds the script's events; throws std::invalid_argument as the constructor does, and
    /// then adds nothing.
    void AddScript(std::string_view script);
    /// Adds one event for `frame` (>= 1), after the events already set for that frame.
    void Add(int frame, const InputEvent& event);

    struct TimedEvent {
        int frame;
        InputEvent event;
    };
    /// Adds each event as Add(frame, event) would, in the order given, with one sort for all of
    /// them; throws as Add does, and then adds nothing.
    void Add(std::span<const TimedEvent> events);

    void Poll(std::vector<InputEvent>& out) override;

    /// Polls served so far.
    int Frame() const { return frame_; }
    /// True once every event has been handed out.
    bool Finished() const { return next_ == events_.size(); }

private:
    struct Timed {
        int frame;
        std::size_t order;
        InputEvent event;
    };
    void Insert(std::vector<Timed> events);

    std::vector<Timed> events_;  // sorted by (frame, order)
    std::size_t next_ = 0;
    std::size_t order_ = 0;
    int frame_ = 0;
};

}  // namespace eng
