#pragma once
// TouchScript: a touch script as it plays. Its holds, taps and raw lines are the engine's
// scripted touches; a press of an interface element ("tap ui Home/PlayButton 2s") is found
// when its frame comes, touched at the centre of the element's screen rectangle by a finger of
// its own and let go a frame later. An element that cannot be pressed then (none by that path,
// hidden, disabled, blocked) is not touched, and Error() says why, naming the line; the runners
// stop on it. A waiting press ("tap ui Home/PlayButton from 2s") is made at the first frame from
// its own on where the element can be pressed; the presses after it wait for it, so they keep
// the script's order, and one still waiting when the run ends is an error too (RunEnded).

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/input/input_source.hpp"
#include "engine/input/scripted_input_source.hpp"

namespace vindle::app {

class TouchScript final : public eng::InputSource {
public:
    /// The finger of interface presses; the halves' fingers are 0 and 1.
    static constexpr int kInterfaceFinger = 2;

    struct InterfacePress {
        int frame;
        std::string path;
        int line;
        /// From `frame` on, at the first frame it can be pressed.
        bool waits = false;
    };

    /// `presses` in any order.
    explicit TouchScript(std::vector<InterfacePress> presses = {});

    eng::ScriptedInputSource& Scripted() { return scripted_; }
    /// Press points are given on a screen of this size rather than the real one: a window's
    /// script is written for the virtual screen and scaled to the window afterwards.
    void SetScriptScreen(eng::Vec2 size) { scriptScreen_ = size; }

    void Poll(std::vector<eng::InputEvent>& out) override;

    /// Every event has been handed out and every press made.
    bool Finished() const { return scripted_.Finished() && next_ == presses_.size(); }
    struct MadePress {
        int line;
        int frame;
    };
    /// The presses made so far, in order: which line, at which frame.
    const std::vector<MadePress>& Made() const { return made_; }
    /// Interface presses are still to be made.
    bool PressesLeft() const { return next_ < presses_.size(); }
    /// The first press that could not be made, in plain words; "" while every one could.
    const std::string& Error() const { return error_; }
    /// The run ended after `frames` frames: a press still waiting by then becomes the error.
    void RunEnded(int frames);

private:
    eng::ScriptedInputSource scripted_;
    std::vector<InterfacePress> presses_;  // by frame, then line
    std::vector<MadePress> made_;
    std::size_t next_ = 0;
    int frame_ = 0;
    int pressedAt_ = 0;
    // Why the waiting press could not be made at its last try.
    std::string waitingFor_;
    eng::Vec2 scriptScreen_{};
    std::string error_;
};

}  // namespace vindle::app
