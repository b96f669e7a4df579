#pragma once
// PlayerController: turns taps into board pushes, keeps the flag that says whether touches
// steer (CanControl), puts the player's pieces away between levels, counts the distance climbed
// in the endless run, and is where the attempt's outcomes arrive (a hole, a death).
//
// The push runs in the fixed step: while control is on and a side is stored, the board starts a
// push if none is under way and is pushed on that side. The side changes only with a new tap
// down, so sliding a held finger across the middle keeps pushing the first side.

#include <functional>
#include <vector>

#include "core/singleton.hpp"
#include "core/transition_button.hpp"
#include "engine/anim/animation.hpp"
#include "engine/core/math.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "play/ball_control.hpp"
#include "play/movement_tutorial.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class Level;

class PlayerController final : public Singleton<PlayerController> {
public:
    /// The music's resting volume, which slow motion returns to.
    static constexpr float kMusicVolume = 0.45f;

    /// Base push force, added to the board's lift of the ball's weight every fixed step.
    float force = 0;
    /// Where a level start and a reset put the board, the ball and the camera; the ball's start
    /// is also the zero of the endless distance.
    eng::Vec3 platformStartPosition;
    eng::Vec3 ballStartPosition;
    eng::Vec3 camStartPosition{0, 0, -15};
    /// The side being held.
    TapSides tapSide = TapSides::Null;
    /// Spreads out from the ball when a jet pack starts.
    eng::Ref<eng::SpriteRenderer> backgroundRing;
    eng::Ref<eng::SceneObject> slingshotTutorial;
    eng::Ref<MovementTutorial> movementTutorial;
    bool calculateDistance = false;
    /// Whole units climbed, and the bonus units from coins.
    float distanceTravelled = 0;
    float additionalDistance = 0;
    float distanceMultiplier = 1;
    eng::Ref<eng::TextRenderer> distanceText;
    eng::Ref<eng::TextRenderer> multiplierText;
    eng::Ref<eng::SceneObject> multiplierParent;
    eng::Ref<eng::Animation> additionalDistanceAnim;
    /// The win's celebration: a mask put at the hole, the rings spreading from it and their
    /// colours (at least one per ring), shuffled on every win.
    eng::Ref<eng::Transform> ringsSpriteMask;
    std::vector<eng::Ref<eng::SpriteRenderer>> levelCompleteRings;
    std::vector<eng::Color> ringColours;
    /// How the wipe looks when an endless run ends.
    eng::Ref<TransitionButton> endlessTransition;

    // Wired by the scene; unset they fall back as noted.
    /// The chosen ball's distance multiplier (unset: 1).
    std::function<float()> distanceMultiplierSource;
    /// The current level colour scheme's ring colour (unset: the ring keeps its colour).
    std::function<eng::Color()> backgroundRingColourSource;
    /// Switches interface input on or off (unset: nothing to switch).
    std::function<void(bool enabled)> interfaceInputSwitch;

    bool CanControl() const { return canControl_; }
    /// Raises the hub's OnPlayerControlChanged on every set, changed or not.
    void SetCanControl(bool canControl);
    /// Control on, the ball's physics on, the board's body simulated.
    void EnablePlayerControl();
    /// Joined to the input manager's tap down; the booster bar also calls it with the stored
    /// side when it hides, so a finger held through the bar pushes at once.
    void TapDownHandler(TapSides tappedSide);
    /// Joined to the input manager's release: no side, the push ends.
    void Untouch();
    /// Puts the player's pieces away between levels; a slow motion it cuts short is undone.
    void ResetPlayer();
    void PostLevelLoadedHandler(Level* level);

    void EnableBackgroundRing();
    void DisableBackgroundRing();
    /// +10 bonus units and the bonus pop-up (a coin in the endless run).
    void UpdateAdditionalDistance();
    /// The distance display for a new level.
    void ResetDistanceText();

    /// The ball went into the target hole (true) or a trap hole.
    void OnHoleEntered(bool success);
    /// The one entry for a death.
    void OnLevelFailed(BallDeathSource deathSource);
    /// What the latest death came from (a trap hole counts as Hole); set before OnBallDestroyed
    /// is raised, so its listeners can tell deaths apart.
    BallDeathSource LastDeathSource() const { return lastDeathSource_; }
    /// Time slows while the camera closes in and the music fades, then everything comes back.
    /// Start it on the player controller; a second start while one runs does nothing.
    eng::Routine SlowTimeSequence();
    bool IsSlowTimeRunning() const { return slowTimeRunning_; }

    // The sequences after an outcome; each is started on the player controller.
    /// The win: celebration, the zoom into the hole, the fade, then the results.
    eng::Routine SuccessSequence();
    /// An arcade death: the level's objects, the board, the camera and the ball back to the
    /// start or the last checkpoint, then control again. `deathSource` is not used.
    eng::Routine ResetSequence(BallDeathSource deathSource);
    /// Any death ends an endless run: the wipe, then the results.
    eng::Routine EndlessModeFailSequence();
    /// The rings spread one after another from `ringPosition`, in freshly shuffled colours.
    eng::Routine LevelCompleteRingsSequence(eng::Vec3 ringPosition);

protected:
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void ShowDistance();
    void PlayDeathAnimation();
    /// The state slow motion leaves behind: time, pitch, music and interface input restored.
    void EndSlowTime();

    bool canControl_ = false;
    bool slowTimeRunning_ = false;
    BallDeathSource lastDeathSource_ = BallDeathSource::Obstacle;
    float shownDistance_ = -1;
};

}  // namespace vindle
