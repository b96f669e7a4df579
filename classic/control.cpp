/*
 * Runs the classic game's controller: it turns touches into pushes on the bar, ends a level when
 * the bar climbs too far, loads the level list and creates the in-level parts. Awake sets up
 * audio, the parts and their animation groups; Start then loads the levels and applies the first
 * colour set. Update records the touched side in tapSide, and FixedUpdate pushes the bar to that
 * side. Both the Level stage and canControl must hold before the bar is pushed or the height is
 * checked.
 */
#include "classic/control.hpp"

#include <cmath>

#include "classic/color_sets.hpp"
#include "classic/counter_behaviour.hpp"
#include "classic/platform_behaviour.hpp"
#include "engine/anim/color_target.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/resources.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace vindle::classic {

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// The static inside the function is created on first use, so it does not depend on the
// initialisation order of other globals.
eng::Ref<Control>& Registered() {
    static eng::Ref<Control> control;
    return control;
}

}  // namespace

// --- registry ---------------------------------------------------------------------------------

bool ControlStatic::setControl(Control* control) {
    // The first controller wins, and null is refused. A new one can register only after the
    // earlier reference has stopped resolving.
    if (isSet() || !control)
        return false;
    Registered() = control;
    return true;
}

Control* ControlStatic::getInstance() {
    return Registered().Get();
}

bool ControlStatic::isSet() {
    // Handles never resolve in another engine, so a registration ends with its engine.
    return static_cast<bool>(Registered());
}

// --- core -------------------------------------------------------------------------------------

void Control::SetStage(Stages value) {
    // The old stage has to be saved and tested before stage_ is overwritten. Leaving Level drops
    // the held side and ends the bar's move, so a finger still down does not go on pushing in the
    // next stage.
    prevStage = stage_;
    if (stage_ == Stages::Level) {
        tapSide = TapSides::Null;
        if (platform)
            platform->MoveEnd();
    }
    stage_ = value;
}

void Control::SetControlAbility(bool flag) {
    eng::Log::Info("Set Controlable {}", TrueFalse(flag));
    canControl = flag;
    // The button's alpha depends on canControl, so it is refreshed with each change.
    UpdateSkipButton();
}

void Control::UpdateSkipButton() {
    if (!buttonSkipAnimator)
        return;
    auto* image =
        buttonSkipAnimator->GetSceneObject().GetComponentInChildren<eng::IColorTarget>(true);
    if (!image)
        return;
    eng::Color c = image->GetColor();
    // The button looks usable only with control on and a counter above 5: a count of 5 gives 0.25,
    // a count of 6 gives 0.75. This sets the look and does not itself block a press.
    c.a = canControl && gameCanSkipCounter_ > 5 ? 0.75f : 0.25f;
    image->SetColor(c);
}

void Control::SetGameCanSkipCounter(std::int32_t value) {
    gameCanSkipCounter_ = value;
    UpdateSkipButton();
}

// The flag means "sound on", the reverse of isMute. Only the soundtrack's volume changes; the
// effects source as1 is left as it is.
void Control::ButtonAudio(bool flag) {
    isMute = !flag;
    if (as2)
        as2->volume = flag ? 1.0f : 0.0f;
    eng::Log::Info("Audio: {}", TrueFalse(flag));
}

void Control::Pause(bool pauseGame) {
    isPause = pauseGame;
    if (pauseGame) {
        // The player's own setting is saved first, because ButtonAudio(false) overwrites isMute.
        // If the game was muted before the pause, isMuted is true and resuming leaves it silent.
        isMuted = isMute;
        ButtonAudio(false);
    } else if (!isMuted) {
        ButtonAudio(true);
    }
}

// Works on the time scale and leaves the sound alone, while Pause does the reverse.
void Control::PauseGame(bool pause) {
    eng::Time::SetTimeScale(pause ? 0.0f : 1.0f);
}

void Control::OnApplicationFocus(bool hasFocus) {
    eng::Time::SetTimeScale(hasFocus ? 1.0f : 0.0f);
}

void Control::OnApplicationPause(bool paused) {
    Pause(paused);
}

void Control::RunHaptic(HapticType /*type*/, bool /*ignoreCanControl*/) {}

std::string Control::GetParameterValue(std::string_view paramName) {
    eng::Log::Info("GetParameter");
    if (paramName == "WEB_LINK")
        return std::string(kWebLink);
    return "TEST";
}

const eng::MessageTable& Control::Messages() const {
    // Maps names to methods for callers that know just the name. The strings are the contract, so
    // renaming a method must not change them. Entries and table are static because the table is
    // returned by reference.
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&Control::SetControlAbility>("SetControlAbility"),
        eng::Message<&Control::ShowLevel>("ShowLevel"),
        eng::Message<&Control::LevelBegin>("LevelBegin"),
        eng::Message<&Control::ShowBarAndBall>("ShowBarAndBall"),
        eng::Message<&Control::HideLevel>("HideLevel"),
        eng::Message<&Control::LastLevelCompleted>("LastLevelCompleted"),
        eng::Message<&Control::ShowGameOver>("ShowGameOver"),
        eng::Message<&Control::ButtonSkip>("ButtonSkip"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

void Control::Awake() {
    eng::Time::SetTargetFrameRate(60);
    // A second controller is only warned about: it stays unregistered but still goes through the
    // rest of its setup.
    if (!ControlStatic::setControl(this))
        eng::Log::Warning("A second classic controller on '{}' is not registered", Name());
    if (buttonSkipAnimator)
        UpdateSkipButton();
    const eng::Camera* camera = eng::Camera::Main();
    // Starting from the camera's own colour means Update has nothing to ease toward until
    // ChangeColor sets a target.
    if (camera)
        backgroundColor = camera->BackgroundColor();

    // The in-level logo and mark sit at the edges of what the camera shows.
    if (camera && eng::Screen::Height() > 0) {
        // Visible height times the aspect ratio, halved. With a size of 11 on a 1080 by 1920
        // screen this gives 22 / 1920 * 1080 * 0.5 = 6.1875, so the logo goes to x 3.8875 and the
        // mark to -2.2875.
        const float halfWidth = camera->OrthographicSize() * 2 /
                                static_cast<float>(eng::Screen::Height()) *
                                static_cast<float>(eng::Screen::Width()) * 0.5f;
        auto placeX = [](eng::Template* blueprint, float x) {
            if (!blueprint)
                return;
            eng::Json& data = blueprint->Data();
            const eng::Vec3 p = eng::Vec3MemberOr(data, "Position", {});
            // The new x goes into the template's data, not onto an object, so this must happen
            // before GenerateScreens spawns from it. The authored y and z are kept.
            data["Position"] = eng::Json::array({x, p.y, p.z});
        };
        placeX(prefVindleLogoAnimator, halfWidth - 2.3f);
        placeX(prefMadeWithLoveAnimator, 3.9f - halfWidth);
    }

    eng::SceneObject& self = GetSceneObject();
    auto& effects = self.AddComponent<eng::AudioSource>();
    effects.outputAudioMixerGroup = effectsGroup;
    as1 = &effects;
    auto& soundtrack = self.AddComponent<eng::AudioSource>();
    soundtrack.loop = true;
    // The soundtrack starts playing at volume 0, so a later ButtonAudio(true) only has to raise
    // the volume and does not restart the clip.
    soundtrack.volume = 0;
    soundtrack.clip = soundtrackAudio;
    soundtrack.outputAudioMixerGroup = soundtrackGroup;
    as2 = &soundtrack;
    if (soundtrackAudio)
        soundtrack.Play();

    GenerateScreens();
    // The skip button's look as input starts: off.
    UpdateSkipButton();
}

void Control::Start() {
    GetLevels();
    ChangeColor(0);
}

// --- level list -------------------------------------------------------------------------------

void Control::GetLevels() {
    // Old data is dropped first, so a failed load leaves an empty list and not the previous
    // levels.
    levels = {};
    json.clear();
    const auto bytes = eng::Resources::LoadBytes("levels");
    if (!bytes) {
        eng::Log::Error(
            "Classic levels: the resource \"levels\" is missing; nothing can be played");
        GenerateLevelsScreen(0);
        return;
    }
    try {
        // The resource is UTF-16 little-endian, while the parser, the log and the preferences get
        // UTF-8.
        json = Utf16LeToUtf8(*bytes);
    } catch (const Utf16Error& e) {
        eng::Log::Error("Classic levels: \"levels\" is not a level list: {}", e.what());
        GenerateLevelsScreen(0);
        return;
    }
    eng::Log::Info("{}", json);
    // The text is stored before it is parsed, so it reaches the preferences even if parsing then
    // fails. A failed save is only logged, and loading goes on.
    eng::Prefs::SetString("Levels", json);
    if (const eng::IoStatus saved = eng::Prefs::Save(); !saved)
        eng::Log::Warning("Classic levels: the preferences were not saved: {}", saved.Error());
    eng::Log::Info("Loaded levels from Resources");
    try {
        levels = ParseLevelEditorLevels(json);
        if (levels.levels.empty())
            eng::Log::Error("Classic levels: the list has no levels; nothing can be played");
    } catch (const eng::JsonError& e) {
        eng::Log::Error("Classic levels: not a level list: {}", e.what());
        // A list that cannot be parsed ends up the same as an empty one: the function continues
        // and reports 0 levels.
        levels = {};
    }
    GenerateLevelsScreen(levels.levels.size());
    eng::Log::Info("Loaded levels {} from Resources", levels.levels.size());
}

void Control::GenerateLevelsScreen(std::size_t /*count*/) {}

// --- touches and the bar ----------------------------------------------------------------------

void Control::Touch(const eng::Touch& began) {
    eng::Log::Info("Native Touch");
    // The start position is kept only for touches that begin while control is off; those return
    // below without moving the bar.
    if (!canControl) {
        startTouch = began.position;
        hasStartTouch = true;
    }
    if (stage_ != Stages::Level || !canControl)
        return;
    // Integer division puts the border at 540 for a width of 1080 or 1081, and a touch exactly on
    // it counts as right.
    tapSide = began.position.x < static_cast<float>(eng::Screen::Width() / 2) ? TapSides::Left
                                                                              : TapSides::Right;
    if (tutorialShowing)
        ShowTutorial(level, false, false);
    if (platform)
        platform->MoveBegin();
}

void Control::Touch(float x, float y) {
    eng::Log::Info("Touch StageLevel:{} CanControl: {}", TrueFalse(stage_ == Stages::Level),
                   TrueFalse(canControl));
    const auto sideOf = [](float atX) {
        return atX < static_cast<float>(eng::Screen::Width() / 2) ? TapSides::Left
                                                                  : TapSides::Right;
    };
    // Unlike the other overload, this one records the side before the checks, so it is remembered
    // even while control is off. FixedUpdate still holds back the push until control returns.
    tapSide = sideOf(x);
    if (!canControl) {
        startTouch = {x, y};
        hasStartTouch = true;
    }
    if (stage_ != Stages::Level || !canControl)
        return;
    tapSide = sideOf(x);
    if (tutorialShowing)
        ShowTutorial(level, false, false);
    if (platform)
        platform->MoveBegin();
}

// Update calls this on each frame without touches, so MoveEnd is called repeatedly and not just
// once per release.
void Control::Untouch() {
    hasStartTouch = false;
    tapSide = TapSides::Null;
    if (platform)
        platform->MoveEnd();
}

void Control::MovePlatform() {
    if (tapSide == TapSides::Null || !platform)
        return;
    // A move may have been ended while the side is still held, so it is begun again before the
    // push.
    if (!platform->isMove)
        platform->MoveBegin();
    if (tapSide == TapSides::Right)
        platform->FixedMoveRight(kPushForce);
    else
        platform->FixedMoveLeft(kPushForce);
}

void Control::Update() {
    if (eng::Input::TouchCount() == 0) {
        Untouch();
    } else {
        for (const eng::Touch& t : eng::Input::Touches()) {
            // Only a touch's first frame sets the side, which then holds while the finger stays
            // down. A second finger takes the side over, and lifting one of two changes nothing
            // until no touch is left.
            if (t.phase != eng::TouchPhase::Began)
                continue;
            touch = t;
            Touch(touch);
        }
    }

    if (eng::Camera* camera = eng::Camera::Main()) {
        const eng::Color c = camera->BackgroundColor();
        // Each frame covers a tenth of the remaining distance: going from 0 to 1, a channel reads
        // 0.1, 0.19, then 0.271. The target is approached without overshooting.
        camera->SetBackgroundColor(
            {c.r + (backgroundColor.r - c.r) * 0.1f, c.g + (backgroundColor.g - c.g) * 0.1f,
             c.b + (backgroundColor.b - c.b) * 0.1f, c.a + (backgroundColor.a - c.a) * 0.1f});
    }

    if (stage_ == Stages::Level && canControl && platform) {
        const float templateAngle =
            prefPlatform ? eng::MemberOr<float>(prefPlatform->Data(), "maxAngle", 30) : 30.0f;
        // Floats throughout, as the level data is: at 30 degrees the margin is exactly 2.775.
        const float margin =
            std::sin(templateAngle * eng::kDeg2Rad) * PlatformBehaviour::kEndOffset;
        // The height is measured at the bar's own object, which carries the behaviour, and not at
        // the root it was spawned under.
        if (platform->GetTransform().Position().y - maxY > margin)
            ShowGameOver(false);
    }
}

void Control::FixedUpdate() {
    // Physics steps may run before the next Update has seen the release. Clearing the side here
    // makes MovePlatform return at once.
    if (eng::Input::TouchCount() == 0 && platform && platform->isMove)
        Untouch();
    if (stage_ == Stages::Level && canControl)
        MovePlatform();
}

// --- the in-level parts of the screens -------------------------------------------------------

eng::SceneObject& Control::Spawn(eng::Template& blueprint, eng::Vec3 position) {
    // The object is created inactive, put in place and only then activated, so it never becomes
    // active at the position its builder gave it.
    eng::SceneObject& object = eng::Instantiate(blueprint, nullptr, false);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetRotation(eng::Quat::Identity());
    object.SetActive(true);
    return object;
}

AnimationGroupRef Control::MakeGroup(float timeIn, float timeOut, bool removable) const {
    return std::make_shared<AnimationGroup>(timeIn, timeOut, removable);
}

eng::Ref<AnimationGroupController> Control::MakeController(std::string_view name) {
    eng::SceneObject* object = nullptr;
    if (prefAnimController)
        object = &eng::Instantiate(*prefAnimController);
    else
        object = &eng::CreateObject(std::string(name));
    // The name is set on both paths, since an object made from the template does not yet carry the
    // requested one. The component check below likewise covers the plain object.
    object->SetName(std::string(name));
    auto* controller = object->GetComponent<AnimationGroupController>();
    if (!controller)
        controller = &object->AddComponent<AnimationGroupController>();
    return controller;
}

void Control::GenerateScreens() {
    levelController = MakeController("LevelController");
    delayController = MakeController("DelayController");
    delay2Controller = MakeController("Delay2Controller");

    auto atTemplate = [&](eng::Template* blueprint) -> eng::SceneObject* {
        // A template that is not set gives a null object, and animatorOf passes that null on, so
        // the matching animator stays empty.
        if (!blueprint)
            return nullptr;
        return &Spawn(*blueprint, eng::Vec3MemberOr(blueprint->Data(), "Position", {}));
    };
    auto animatorOf = [](eng::SceneObject* object) -> eng::Animator* {
        return object ? object->GetComponent<eng::Animator>() : nullptr;
    };

    eng::SceneObject* bar = atTemplate(prefBarAnimator);
    barAnimator = animatorOf(bar);
    // The bar's behaviour is on a child of the spawned root, so the children are searched; the
    // counter's behaviour is on the root itself.
    if (bar)
        platform = bar->GetComponentInChildren<PlatformBehaviour>(true);
    eng::SceneObject* counterObject = atTemplate(prefCounterAnimator);
    counterAnimator = animatorOf(counterObject);
    if (counterObject)
        counter = counterObject->GetComponent<CounterBehaviour>();
    vindleLogoAnimator = animatorOf(atTemplate(prefVindleLogoAnimator));
    madeWithLoveAnimator = animatorOf(atTemplate(prefMadeWithLoveAnimator));
    tutorialHandsAnimator = animatorOf(atTemplate(prefTutorialHandsAnimator));
    destroyer = atTemplate(prefDestroyer);

    // The groups receive the animators' current pointers, so they have to be filled after the
    // parts above have been spawned.
    delayGroup = MakeGroup(0, 0, true);
    delayGroup2 = MakeGroup(0, 0, false);
    tutorialHandsAnimatorGroup = MakeGroup(0, 0, true);
    tutorialHandsAnimatorGroup->AddAnimation(tutorialHandsAnimator.Get());
    barGroup = MakeGroup(0, 0, true);
    barGroup->AddAnimation(barAnimator.Get());
    vindleLogoGroup = MakeGroup(0, 0, true);
    vindleLogoGroup->AddAnimation(vindleLogoAnimator.Get());
    madeWithLoveGroup = MakeGroup(0, 0, true);
    madeWithLoveGroup->AddAnimation(madeWithLoveAnimator.Get());
    counterGroup = MakeGroup(0, 0, true);
    counterGroup->AddAnimation(counterAnimator.Get());
    buttonHomeGroup = MakeGroup(0.6f, 0, false);
    buttonHomeGroup->AddAnimation(buttonHomeAnimator.Get());
    buttonSkipGroup = MakeGroup(0, 0, false);
    buttonSkipGroup->AddAnimation(buttonSkipAnimator.Get());
    buttonHideSkipGroup = MakeGroup(0, 0, false);
    buttonHideSkipGroup->AddAnimation(buttonSkipMessageAnimator.Get());
    delayLevelGroup = MakeGroup(0, 0, true);
}

void Control::ChangeColor(int n) {
    if (!colorSets || colorSets->sets.empty())
        return;
    const int count = static_cast<int>(colorSets->sets.size());
    // The double modulo wraps negative numbers as well. With three sets, 4 gives 1, and -1 gives
    // -1 + 3 = 2, where a single % would give an invalid index.
    const ColorSet& set = colorSets->sets[static_cast<std::size_t>(((n % count) + count) % count)];
    // This sets only the target; the camera drifts to it over the following frames in Update.
    backgroundColor = set.background;
    std::vector<TintedPiece*> pieces;
    // The pieces are gathered once, before the loop, and the same list is searched for each path
    // in the set.
    eng::FindObjectsOfType(pieces, true);
    for (const auto& [path, colour] : set.pieces) {
        // A path with no registered template is not an error: the data update is skipped and the
        // pieces are still compared with it.
        if (eng::Template* blueprint = eng::Templates::Find(path))
            blueprint->Data()["Colour"] =
                eng::Json::array({colour.r, colour.g, colour.b, colour.a});
        for (const TintedPiece* piece : pieces)
            if (piece->templatePath == path)
                piece->Apply(colour);
    }
}

}  // namespace vindle::classic
