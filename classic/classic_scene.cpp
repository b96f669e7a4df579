/*
 * Builds the classic scene in code, starts a level in it and can play it headless.
 * LoadClassicScene registers a builder and has the scene manager run it; the builder sets up
 * sound, blueprints, camera and buttons, and wires them into one Control, which is handed back in
 * a ClassicScene. StartClassicLevel has to come after that, because it works on this Control.
 * ClassicRun does both in its constructor, then steps the engine and compares the Control's level
 * and death count after each frame to log completions and game overs.
 */
#include "classic/classic_scene.hpp"

#include <exception>
#include <optional>

#include "classic/classic_templates.hpp"
#include "classic/color_sets.hpp"
#include "classic/control.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "feedback/feedback_services.hpp"

namespace vindle::classic {

namespace {

constexpr std::string_view kSceneName = "Classic";

// Throws instead of returning null, so Build can take the address of each result without a check.
eng::Template& Blueprint(std::string_view path) {
    eng::Template* blueprint = eng::Templates::Find(path);
    if (!blueprint)
        throw ClassicStartError("no blueprint " + std::string(path));
    return *blueprint;
}

eng::Animator* Button(std::string_view path) {
    eng::Template& blueprint = Blueprint(path);
    eng::SceneObject& object = eng::Instantiate(blueprint, nullptr, false);
    object.SetName(std::string(blueprint.Name()));
    object.SetActive(true);
    return object.GetComponent<eng::Animator>();
}

ClassicScene Build(const ClassicSceneSettings& settings) {
    // The shared feedback services load the sounds and own the mixer the classic plays through.
    FeedbackOptions feedback;
    feedback.obstacleSources = 0;
    feedback.obstacleLoopSources = 0;
    // The services are created even with sounds off, because the clips and mixer groups handed on
    // below are read from them.
    if (!settings.sounds)
        feedback.soundFolder.clear();
    const FeedbackServices services = CreateFeedbackServices(nullptr, feedback);
    const AudioManager& audio = *services.audio;
    // Registration has to precede the first Blueprint call, which finds blueprints by path.
    ClassicTemplates::Register({audio.peg,
                                audio.tap.audioClips.empty() ? nullptr : audio.tap.audioClips[0],
                                audio.fxGroup});

    eng::Instantiate(Blueprint(ClassicTemplates::kCamera)).SetName("MainCamera");

    std::shared_ptr<const ColorSets> colours;
    try {
        colours = ColorSets::Load();
    } catch (const std::exception& e) {
        throw ClassicStartError(std::string("The classic colour sets cannot be used: ") + e.what());
    }

    eng::SceneObject& object = eng::CreateObject("Control");
    // The object stays inactive while its fields are filled, so the Control wakes with its
    // buttons, blueprints and sounds in place. A field set after the activation below would come
    // too late for whatever is built on waking.
    object.SetActive(false);
    auto& control = object.AddComponent<Control>();
    control.colorSets = std::move(colours);
    control.buttonHomeAnimator = Button(ClassicTemplates::kButtonHome);
    control.buttonSkipAnimator = Button(ClassicTemplates::kButtonSkip);
    control.buttonSkipMessageAnimator = Button(ClassicTemplates::kButtonSkipMessage);
    using namespace ClassicTemplates;
    control.prefBall = &Blueprint(kBall);
    control.prefHomeHole = &Blueprint(kHomeHole);
    control.prefHexHole = &Blueprint(kHexHole);
    control.prefPeg = &Blueprint(kPeg);
    control.prefAntogonistBall = &Blueprint(kAntogonistBall);
    control.prefSmallBall = &Blueprint(kSmallBall);
    control.prefSmallSideBall = &Blueprint(kSmallSideBall);
    control.prefSkullSmallAnimator = &Blueprint(kSkullSmall);
    control.prefBarAnimator = &Blueprint(kBar);
    control.prefPlatform = control.prefBarAnimator;
    control.prefCounterAnimator = &Blueprint(kCounter);
    control.prefVindleLogoAnimator = &Blueprint(kVindleLogo);
    control.prefMadeWithLoveAnimator = &Blueprint(kMadeWithLove);
    control.prefTutorialHandsAnimator = &Blueprint(kTutorialHands);
    control.prefAnimController = &Blueprint(kAnimController);
    control.prefDestroyer = &Blueprint(kDestroyer);
    control.levelCompleteAudio = audio.holeCelebration;
    control.gameOverAudio = audio.fail;
    control.soundtrackAudio = audio.musicSource ? audio.musicSource->clip : nullptr;
    control.effectsGroup = audio.fxGroup;
    control.soundtrackGroup = audio.musicGroup;
    object.SetActive(true);
    return {&control};
}

}  // namespace

ClassicScene LoadClassicScene(const ClassicSceneSettings& settings) {
    // The builder runs inside LoadScene; it reads this load's settings and leaves its result.
    struct Load {
        ClassicSceneSettings settings;
        std::optional<ClassicScene> built;
        std::exception_ptr failure;
    };
    // The registered builder captures nothing and stays registered after this call, so it reaches
    // the load through this pointer. It is null outside a load, which makes the builder log an
    // error instead of using a Load that has left the stack.
    static Load* current = nullptr;
    Load load{settings, std::nullopt, nullptr};
    current = &load;
    eng::SceneManager::RegisterScene(std::string(kSceneName), [](eng::Scene&) {
        if (!current) {
            eng::Log::Error("Scene Classic is built by LoadClassicScene");
            return;
        }
        try {
            current->built = Build(current->settings);
        } catch (...) {
            // The exception is kept rather than thrown through the scene manager, so the pointer
            // is reset below before the failure is raised again.
            current->failure = std::current_exception();
        }
    });
    eng::SceneManager::LoadScene(kSceneName);
    current = nullptr;
    if (load.failure) {
        try {
            // A ClassicStartError goes on unchanged, and other standard exceptions are wrapped in
            // one that keeps their text.
            std::rethrow_exception(load.failure);
        } catch (const ClassicStartError&) {
            throw;
        } catch (const std::exception& e) {
            throw ClassicStartError(std::string("The classic scene could not be built: ") +
                                    e.what());
        }
    }
    if (!load.built)
        throw ClassicStartError("The classic scene could not be built");
    return *load.built;
}

void StartClassicLevel(const ClassicScene& scene, int level, float frameTime) {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine || !scene.control)
        throw ClassicStartError("no classic scene is running");
    // The level count below is valid only after this frame, on which the Control reads its list.
    // ClassicRun does not count this frame in frame_.
    engine->Frame(frameTime);
    Control& control = *scene.control;
    const auto count = static_cast<int>(control.levels.levels.size());
    if (count == 0)
        throw ClassicStartError("The classic level list \"levels\" has no levels (see the log)");
    // With 40 levels, 0 to 39 pass and 40 is refused.
    if (level < 0 || level >= count)
        throw ClassicStartError("The classic list has levels 0 to " + std::to_string(count - 1) +
                                "; there is no level " + std::to_string(level));
    control.level = level;
    control.ShowLevel(false);
}

// --- headless ---------------------------------------------------------------------------------

ClassicRun::ClassicRun(ClassicRunSettings settings) : settings_(std::move(settings)) {
    // The engine and its systems come first, because the scene loads onto the current engine.
    engine_ = std::make_unique<eng::Engine>();
    engine_->AddSystem<eng::PhysicsWorld>();
    eng::InputSystem& input = engine_->AddSystem<eng::InputSystem>();
    engine_->AddSystem<eng::AudioSystem>();
    ClassicSceneSettings sceneSettings;
    sceneSettings.sounds = settings_.sounds;
    scene_ = LoadClassicScene(sceneSettings);
    StartClassicLevel(scene_, settings_.level, kClassicFrameTime);
    // The script counts the level's frames, from 1.
    if (settings_.touches)
        input.SetSource(std::move(settings_.touches));
    // These are the values the first Observe compares with. If lastLevel_ stayed 0, a run started
    // at level 5 would log level 0 as completed on its first frame.
    lastLevel_ = scene_.control->level;
    lastDeaths_ = scene_.control->deathCounter;
}

ClassicRun::~ClassicRun() {
    // The scene holds a plain pointer to the Control, so it is dropped before the engine goes.
    scene_ = {};
    engine_.reset();
}

void ClassicRun::Observe() {
    const Control& control = *scene_.control;
    // Only a rise counts, and the level logged is the one just left: going from 3 to 4 records 3.
    // A rise of several levels within one frame makes a single entry.
    if (control.level > lastLevel_)
        completed_.push_back({{"frame", frame_}, {"level", lastLevel_}});
    // A next level starts its count of deaths again, from 0.
    if (control.deathCounter > lastDeaths_)
        gameOvers_.push_back({{"frame", frame_}, {"level", control.level}});
    lastLevel_ = control.level;
    lastDeaths_ = control.deathCounter;
}

void ClassicRun::Step() {
    ++frame_;
    engine_->Frame(kClassicFrameTime);
    Observe();
}

void ClassicRun::Play() {
    // The bound is on all frames stepped so far, including those from earlier Step calls. The
    // default of 7200 frames at 1/60 second is two minutes of play.
    while (frame_ < settings_.maxFrames) {
        if (settings_.stopAfterLevels > 0 && LevelsCompleted() >= settings_.stopAfterLevels)
            return;
        Step();
    }
}

eng::Json ClassicRun::Report() const {
    const Control& control = *scene_.control;
    eng::Json report = eng::Json::object();
    report["mode"] = "classic";
    report["frames"] = frame_;
    report["startLevel"] = settings_.level;
    report["level"] = control.level;
    // This is a list with a frame and a level for each completion, not a number; gameOvers has the
    // same form.
    report["levelsCompleted"] = completed_;
    report["gameOvers"] = gameOvers_;
    report["deaths"] = control.deathCounter;
    return report;
}

}  // namespace vindle::classic
