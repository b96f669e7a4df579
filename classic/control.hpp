#pragma once
// Control: the classic game's one controller. It owns the classic flow: the stage, whether
// input is accepted, the level list, the bar driven by touches, the level's build and begin,
// and the end of an attempt (game over, respawn, the next level). Every classic piece reaches
// it through ControlStatic, and every timeline reports to it by a message sent by name (see
// Messages() for the names it answers).
//
// The class is one component built in stages; its operations are spread over control.cpp (core,
// touches and the bar, the level list, the in-level screen parts), control_level.cpp (building
// and beginning a level) and control_outcomes.cpp (game over, respawn and level end).
//
// Pieces are held as engine handles: a piece destroyed by a level's clearing reads as gone and
// is skipped, never read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classic/animation_group.hpp"
#include "classic/level_format.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input_types.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"

namespace vindle::classic {

class BallBehaviour;
class ColorSets;
class CounterBehaviour;
class Control;
class HexHoleBehaviour;
class HomeHoleBehaviour;
class PegBehaviour;
class PlatformBehaviour;

enum class Stages : std::uint8_t {
    Splash = 0,
    Home = 1,
    LevelsScreen = 2,
    Settings = 3,
    LanguagesScreen = 4,
    Level = 5,
    GameOver = 6,  // never assigned
};

enum class HapticType : std::uint8_t {
    Bar_Peg = 0,
    ABall_PBall = 1,
    PBall_Out = 2,
    Bar_Out = 3,
    Button = 4,
};

/// The held half of the screen.
enum class TapSides : std::int8_t { Left = -1, Null = 0, Right = 1 };

/// The registry through which classic pieces reach the controller. The first controller to
/// register wins for as long as it exists; none is registered before that.
class ControlStatic {
public:
    /// True when this controller became the registered one.
    static bool setControl(Control* control);
    static Control* getInstance();
    static bool isSet();
};

class Control final : public eng::Component, public eng::MessageReceiver {
public:
    // --- core -----------------------------------------------------------------------------------
    Stages stage() const { return stage_; }
    /// Remembers the stage left in prevStage; leaving Level clears the held side and stops the
    /// bar, also when the new stage is Level again.
    void SetStage(Stages value);
    Stages prevStage = Stages::Splash;
    bool canControl = false;
    /// Index of the current level in the list; the number shown to the player.
    std::int32_t level = 0;
    std::int32_t gameCanSkipCounter() const { return gameCanSkipCounter_; }
    void SetGameCanSkipCounter(std::int32_t value);
    bool isMute = false;
    bool isMuted = false;
    bool isPause = false;

    eng::Ref<eng::AudioSource> as1;  // effects
    eng::Ref<eng::AudioSource> as2;  // soundtrack
    eng::AudioClipRef levelCompleteAudio;
    eng::AudioClipRef gameOverAudio;
    eng::AudioClipRef soundtrackAudio;
    /// The mixer groups the two sources play through (the shared audio's effects and music).
    std::shared_ptr<eng::AudioMixerGroup> effectsGroup;
    std::shared_ptr<eng::AudioMixerGroup> soundtrackGroup;
    /// The colour the camera background eases toward.
    eng::Color backgroundColor;
    /// The in-level skip button; its object carries the picture whose alpha says whether a
    /// skip is possible.
    eng::Ref<eng::Animator> buttonSkipAnimator;
    eng::Ref<eng::Animator> buttonHomeAnimator;
    eng::Ref<eng::Animator> buttonSkipMessageAnimator;
    eng::Template* prefVindleLogoAnimator = nullptr;
    eng::Template* prefMadeWithLoveAnimator = nullptr;
    /// The store page "WEB_LINK" resolves to.
    static constexpr std::string_view kWebLink =
        "https://play.google.com/store/apps/details?id=com.vindle.classic";

    void SetControlAbility(bool flag);
    void UpdateSkipButton();
    void ButtonAudio(bool flag);
    void Pause(bool pauseGame);
    void PauseGame(bool pause);
    /// The classic haptic hook: no feedback.
    void RunHaptic(HapticType type, bool ignoreCanControl);
    std::string GetParameterValue(std::string_view paramName);

    // --- level list -----------------------------------------------------------------------------
    /// The document's text, as read.
    std::string json;
    LevelEditorLevels levels;
    /// Reads the resource "levels". A list that cannot be read is logged and left empty; with
    /// no levels nothing can be played (ShowLevel refuses).
    void GetLevels();
    /// The levels screen's buttons; the screens are not built yet, so it only counts.
    void GenerateLevelsScreen(std::size_t count);

    // --- bar and touches ------------------------------------------------------------------------
    eng::Ref<PlatformBehaviour> platform;
    eng::Template* prefPlatform = nullptr;
    TapSides tapSide = TapSides::Null;
    eng::Touch touch;
    bool hasStartTouch = false;
    eng::Vec2 startTouch;
    float maxY = 0;
    /// The push of the bar's held end, times the fixed step.
    static constexpr float kPushForce = 1000;

    void Touch(const eng::Touch& began);
    void Touch(float x, float y);
    void Untouch();
    void MovePlatform();

    // --- level build and begin ------------------------------------------------------------------
    LevelEditorLevelInfo levelInfo;
    std::vector<eng::Ref<eng::SceneObject>> balls;
    std::vector<eng::Ref<eng::SceneObject>> playerBalls;
    eng::Ref<eng::SceneObject> ball;
    eng::Ref<HomeHoleBehaviour> homeHole;
    eng::Ref<HexHoleBehaviour> hexHole;
    eng::Ref<PegBehaviour> peg;
    eng::Ref<eng::SceneObject> antogonistBall;
    eng::Ref<eng::SceneObject> smallBall;
    eng::Ref<eng::SceneObject> smallSideBall;
    std::vector<eng::Ref<PegBehaviour>> pegs;
    /// Every goal and trap hole of the level (the single members keep only the last).
    std::vector<eng::Ref<HomeHoleBehaviour>> homeHoles;
    std::vector<eng::Ref<HexHoleBehaviour>> hexHoles;

    eng::Template* prefBall = nullptr;
    eng::Template* prefHomeHole = nullptr;
    eng::Template* prefHexHole = nullptr;
    eng::Template* prefPeg = nullptr;
    eng::Template* prefAntogonistBall = nullptr;
    eng::Template* prefSmallBall = nullptr;
    eng::Template* prefSmallSideBall = nullptr;
    eng::Template* prefSkullSmallAnimator = nullptr;
    eng::Template* prefBarAnimator = nullptr;
    eng::Template* prefCounterAnimator = nullptr;
    eng::Template* prefTutorialHandsAnimator = nullptr;
    eng::Template* prefAnimController = nullptr;
    eng::Template* prefDestroyer = nullptr;

    AnimationGroupRef ballGroup;
    AnimationGroupRef homeHoleGroup;
    AnimationGroupRef hexHoleGroup;
    AnimationGroupRef skullSmallGroup;
    AnimationGroupRef pegGroup;
    AnimationGroupRef antogonistBallGroup;
    AnimationGroupRef smallBallGroup;
    AnimationGroupRef smallSideBallGroup;
    AnimationGroupRef barGroup;
    AnimationGroupRef vindleLogoGroup;
    AnimationGroupRef madeWithLoveGroup;
    AnimationGroupRef counterGroup;
    AnimationGroupRef buttonHomeGroup;
    AnimationGroupRef buttonSkipGroup;
    AnimationGroupRef buttonHideSkipGroup;
    AnimationGroupRef delayLevelGroup;
    AnimationGroupRef tutorialHandsAnimatorGroup;
    AnimationGroupRef delayGroup;
    AnimationGroupRef delayGroup2;

    eng::Ref<AnimationGroupController> levelController;
    eng::Ref<AnimationGroupController> delayController;
    eng::Ref<AnimationGroupController> delay2Controller;
    eng::Ref<eng::Animator> tutorialHandsAnimator;
    eng::Ref<eng::Animator> counterAnimator;
    eng::Ref<eng::Animator> barAnimator;
    eng::Ref<eng::Animator> vindleLogoAnimator;
    eng::Ref<eng::Animator> madeWithLoveAnimator;
    eng::Ref<CounterBehaviour> counter;
    eng::Ref<eng::SceneObject> destroyer;
    bool tutorialShowing = false;
    std::int32_t deathCounter = 0;

    /// Colour sets by level; at least one (ChangeColor with none does nothing).
    std::shared_ptr<const ColorSets> colorSets;

    void ShowLevel(bool isNextLevel);
    eng::Vec3 moveBall(eng::Vec3 ballPos) const;
    void ResetTutorial();
    void ShowTutorial(int levelNumber, bool show, bool offline);
    void LevelBegin();
    /// Colour set n of colorSets on the level's pieces and the background.
    void ChangeColor(int n);

    // --- attempt outcomes -----------------------------------------------------------------------
    void BallInHexHole(HexHoleBehaviour& hexHoleHit, eng::SceneObject& ballHit);
    void BallInHomeHole(HomeHoleBehaviour& hole);
    void ShowGameOver(bool isLevelHided);
    void ShowBarAndBall();
    void NextLevel(bool isSkip, bool ignoreControl);
    void ConfirmNextLevel();
    void HideLevel();
    void LastLevelCompleted();
    /// Leaves the level; its out-run ends with "ShowHome", which the home screen answers.
    void GoHomeFromLevel();
    /// The skip button's message: a level can be skipped from its sixth begin on.
    void ButtonSkip();
    void HideButtonSkipMessage();

    const eng::MessageTable& Messages() const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

private:
    /// The in-level parts of the screens: timelines, the bar, logo, counter, tutorial hands,
    /// the kill zone and the groups they belong to.
    void GenerateScreens();
    /// A piece from `blueprint` at `position`, woken there (its wake reads its place).
    static eng::SceneObject& Spawn(eng::Template& blueprint, eng::Vec3 position);
    AnimationGroupRef MakeGroup(float timeIn, float timeOut, bool removable) const;
    eng::Ref<AnimationGroupController> MakeController(std::string_view name);

    // One place per kind, shared by the level build and the respawn.
    /// A player ball at (x, the template's height), kinematic, its collider a disabled trigger,
    /// its animator on: nothing moves it until play begins.
    eng::SceneObject* CreatePlayerBall(const BallSerializableSettings& record);
    eng::SceneObject* CreateAntogonistBall(const AntogonistBallSerializableSettings& record);
    eng::SceneObject* CreateSmallBall(const SmallBallSerializableSettings& record);
    eng::SceneObject* CreateSmallSideBall(const SmallSideBallSerializableSettings& record);
    void SetHoleColliders(bool enabled);
    /// The bar object back at its template's place, unturned.
    void ResetBar();
    /// Balls frozen and their animators on, the bar re-centred with its animator on.
    void FreezeBallsAndBar();
    void TerminatePegs();
    void HidePlayerBallsAndBar();
    /// The level's out-run, with the counter, ending in `method` (a screen's message).
    void OutRunTo(const char* method);
    static BallBehaviour* PlayerBallOf(const eng::SceneObject& ball);
    eng::Routine Delayer(float delay, eng::Ref<HexHoleBehaviour> hole);
    eng::Routine ConfirmNextLevelAfter(float delay);

    Stages stage_ = Stages::Splash;
    std::int32_t gameCanSkipCounter_ = 0;
};

}  // namespace vindle::classic
