/*
 * Plays back input events at chosen frames, given as script text or added from code. Text is
 * parsed line by line into timed events, and both ways in end at Insert, which refuses frames
 * already served and keeps the unserved part sorted. Each Poll moves one frame forward and hands
 * out the events that have come due. Bad input throws std::invalid_argument before anything is
 * queued.
 */
#include "engine/input/scripted_input_source.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/json.hpp"

namespace eng {

namespace {

// Takes one line apart word by word, each call consuming what it reads. It holds only a view, so
// the script text must outlive it.
class LineReader {
public:
    LineReader(std::string_view line, int number) : rest_(line), number_(number) {}

    // Being noreturn lets the readers below use a value straight after a failed check, and lets
    // ReadEvent end without a return.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::invalid_argument("input script line " + std::to_string(number_) + ": " + what);
    }

    std::string_view Next() {
        // Carriage returns count as blanks, so scripts with Windows line ends parse the same.
        const auto start = rest_.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) {
            rest_ = {};
            return {};
        }
        rest_.remove_prefix(start);
        // From "  down 0" this returns "down" and leaves " 0" for the next call. An empty result
        // means that the line has run out.
        const auto end = rest_.find_first_of(" \t\r");
        std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
        return word;
    }

    bool AtEnd() { return rest_.find_first_not_of(" \t\r") == std::string_view::npos; }

    int Int(const char* what) {
        const std::string_view word = Next();
        if (word.empty())
            Fail(std::string("missing ") + what);
        auto value = ParseInt(word);
        if (!value)
            Fail(std::string("bad ") + what + " '" + std::string(word) + "'");
        return *value;
    }

    float Float(const char* what) {
        const std::string_view word = Next();
        if (word.empty())
            Fail(std::string("missing ") + what);
        auto value = ParseFloat(word);
        // Infinities and NaN are refused even if the parser accepts them.
        if (!value || !std::isfinite(*value))
            Fail(std::string("bad ") + what + " '" + std::string(word) + "'");
        return *value;
    }

    Vec2 Position() {
        const float x = Float("x");
        const float y = Float("y");
        return {x, y};
    }

    int Finger() {
        const int id = Int("finger id");
        if (id < 0)
            Fail("finger ids are 0 or more");
        return id;
    }

    int Button() {
        const int button = Int("mouse button");
        if (button < 0 || button >= kMouseButtonCount)
            Fail("mouse buttons are 0, 1 and 2");
        return button;
    }

    KeyCode Key() {
        const std::string_view word = Next();
        if (word.empty())
            Fail("missing key name");
        auto key = KeyCodeFromName(word);
        if (!key)
            Fail("unknown key '" + std::string(word) + "'");
        return *key;
    }

private:
    std::string_view rest_;
    int number_;
};

InputEvent ReadEvent(LineReader& in, std::string_view command) {
    if (command == "down") {
        // The id is read in its own statement because C++ does not fix the order in which
        // arguments are evaluated; inside the call, the position could be read first.
        const int id = in.Finger();
        return InputEvent::FingerDown(id, in.Position());
    }
    if (command == "move") {
        const int id = in.Finger();
        return InputEvent::FingerMove(id, in.Position());
    }
    if (command == "up") {
        const int id = in.Finger();
        // The position is optional here; without one the touch ends at its last known place. Once
        // any text follows the id, both coordinates are required.
        if (in.AtEnd())
            return InputEvent::FingerUp(id);
        return InputEvent::FingerUp(id, in.Position());
    }
    if (command == "cancel")
        return InputEvent::FingerCancel(in.Finger());
    if (command == "key_down")
        return InputEvent::KeyDown(in.Key());
    if (command == "key_up")
        return InputEvent::KeyUp(in.Key());
    if (command == "mouse_down") {
        const int button = in.Button();
        return InputEvent::MouseDown(button, in.Position());
    }
    if (command == "mouse_up") {
        const int button = in.Button();
        return InputEvent::MouseUp(button, in.Position());
    }
    if (command == "mouse_move")
        return InputEvent::MouseMove(in.Position());
    in.Fail("unknown command '" + std::string(command) + "'");
}

}  // namespace

ScriptedInputSource::ScriptedInputSource(std::string_view script) {
    AddScript(script);
}

void ScriptedInputSource::AddScript(std::string_view script) {
    // Events gather here until the whole script has parsed, so an error on a late line adds none
    // of the earlier ones.
    std::vector<Timed> parsed;
    int number = 0;
    while (!script.empty()) {
        const auto newline = script.find('\n');
        std::string_view line = script.substr(0, newline);
        // The last line may lack a newline; taking the whole remainder then ends the loop.
        script.remove_prefix(newline == std::string_view::npos ? script.size() : newline + 1);
        // Counted before blank and comment lines are skipped, so error messages match the line
        // numbers of the text.
        ++number;
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);

        LineReader in(line, number);
        if (in.AtEnd())
            continue;
        const int frame = in.Int("frame");
        if (frame < 1)
            in.Fail("frames count from 1");
        const std::string_view command = in.Next();
        if (command.empty())
            in.Fail("missing command");
        const InputEvent event = ReadEvent(in, command);
        // Catches extra words, such as a third coordinate, instead of dropping them silently.
        if (!in.AtEnd())
            in.Fail("unexpected text after the event");
        // The 0 is a placeholder; Insert gives out the real order.
        parsed.push_back({frame, 0, event});
    }
    Insert(std::move(parsed));
}

void ScriptedInputSource::Add(int frame, const InputEvent& event) {
    const TimedEvent one{frame, event};
    Add(std::span(&one, 1));
}

void ScriptedInputSource::Add(std::span<const TimedEvent> events) {
    std::vector<Timed> timed;
    timed.reserve(events.size());
    for (const TimedEvent& e : events) {
        if (e.frame < 1)
            throw std::invalid_argument("input script: frames count from 1");
        timed.push_back({e.frame, 0, e.event});
    }
    Insert(std::move(timed));
}

void ScriptedInputSource::Insert(std::vector<Timed> events) {
    // All frames are checked before the first is queued, so a refused batch leaves the queue as it
    // was.
    for (Timed& t : events) {
        if (t.frame <= frame_)
            throw std::invalid_argument("input script: frame " + std::to_string(t.frame) +
                                        " has already been served");
    }
    for (Timed& t : events) {
        // The counter runs on across calls, so events for the same frame play in the order they
        // were added, even from separate scripts.
        t.order = order_++;
        events_.push_back(t);
    }
    // Only the part not yet served is re-sorted; served events stay where they are.
    std::stable_sort(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                     [](const Timed& a, const Timed& b) {
                         return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
                     });
}

void ScriptedInputSource::Poll(std::vector<InputEvent>& out) {
    // Frames are counted by polls, not by time. If frame_ was 2, this call serves the events of
    // frame 3, and a frame with no events adds nothing to out.
    ++frame_;
    while (next_ < events_.size() && events_[next_].frame <= frame_)
        out.push_back(events_[next_++].event);
}

}  // namespace eng
