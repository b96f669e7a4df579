#pragma once
// The scene "Classic": the classic game on its own. It holds the camera, the in-level buttons
// and the classic controller with every blueprint it builds from; the controller makes the rest
// (bar, kill zone, timelines) when it wakes, reads the level list on its first frame, and a
// level is then shown with StartClassicLevel. The screens around play (splash, home, levels)
// come later; until then a run starts straight at a level.
//
// ClassicRun plays the scene headless: its own engine (physics, input from a script, recorded
// sound), a fixed frame time, and a report of what happened.

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/json.hpp"
#include "engine/input/input_source.hpp"
#include "engine/scene/engine.hpp"

namespace vindle::classic {

class Control;

struct ClassicSceneSettings {
    /// Load the sounds (through the shared feedback services); off, the scene is silent (faster
    /// tests).
    bool sounds = true;
};

struct ClassicScene {
    Control* control = nullptr;
};

/// The scene cannot be built (its colour sets are missing or malformed), in plain words.
class ClassicStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Registers the classic blueprints and the scene "Classic" and loads it (Single) on the
/// current engine, whose systems the caller chose. Throws ClassicStartError.
ClassicScene LoadClassicScene(const ClassicSceneSettings& settings);

/// Runs the scene's first frame (the controller reads its levels), then shows `level` as a
/// play of it from the start. Throws ClassicStartError when the list has no such level.
void StartClassicLevel(const ClassicScene& scene, int level, float frameTime);

inline constexpr float kClassicFrameTime = 1.0f / 60.0f;

struct ClassicRunSettings {
    int level = 0;
    /// Touches from the run's first frame; none: no touches.
    std::unique_ptr<eng::InputSource> touches;
    int maxFrames = 7200;
    /// Stop once this many levels have been completed (0: play to maxFrames).
    int stopAfterLevels = 0;
    bool sounds = false;
};

class ClassicRun {
public:
    /// Throws ClassicStartError.
    explicit ClassicRun(ClassicRunSettings settings);
    ~ClassicRun();
    ClassicRun(const ClassicRun&) = delete;
    ClassicRun& operator=(const ClassicRun&) = delete;

    int Frame() const { return frame_; }
    void Step();
    /// Steps to the bound, or until enough levels are completed.
    void Play();
    Control& GetControl() const { return *scene_.control; }
    int LevelsCompleted() const { return static_cast<int>(completed_.size()); }
    int GameOvers() const { return static_cast<int>(gameOvers_.size()); }
    /// Frames, the level it started at and the one it is on, completions and game overs with
    /// their frames.
    eng::Json Report() const;

private:
    void Observe();

    ClassicRunSettings settings_;
    std::unique_ptr<eng::Engine> engine_;
    ClassicScene scene_;
    int frame_ = 0;
    int lastLevel_ = 0;
    int lastDeaths_ = 0;
    eng::Json completed_ = eng::Json::array();
    eng::Json gameOvers_ = eng::Json::array();
};

}  // namespace vindle::classic
