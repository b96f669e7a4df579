// Finds a touch script that wins a classic level, played headless from the level's start: first
// random runs of held sides, then a steering hand that lifts the ball to its goal hole and rolls
// it in (with gains varied per try). The first script that completes the level, and completes
// it again when replayed from its own text, is printed in the engine's script form.
//
//   classic_script_search [--resources DIR] [--too-high] LEVEL [TRIES] [SEED]
//
// With --too-high it looks instead for a script that loses the level by lifting the bar, ball
// and all, past the height limit.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <algorithm>
#include <cmath>
#include <limits>

#include "classic/ball_behaviour.hpp"
#include "classic/classic_scene.hpp"
#include "classic/control.hpp"
#include "classic/home_hole_behaviour.hpp"
#include "classic/platform_behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/input/scripted_input_source.hpp"
#include "engine/platform/paths.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace {

constexpr int kLeftX = 270;
constexpr int kRightX = 810;
constexpr int kMaxFrames = 1800;

bool Wins(int level, const std::string& script, int* frames) {
    vindle::classic::ClassicRunSettings settings;
    settings.level = level;
    settings.touches = std::make_unique<eng::ScriptedInputSource>(script);
    settings.maxFrames = kMaxFrames;
    settings.stopAfterLevels = 1;
    vindle::classic::ClassicRun run(std::move(settings));
    run.Play();
    if (frames)
        *frames = run.Frame();
    return run.LevelsCompleted() >= 1;
}

std::string RandomScript(eng::Rng& rng) {
    std::string script;
    int frame = 100 + rng.Range(0, 30);
    const int segments = rng.Range(1, 10);
    for (int i = 0; i < segments && frame < kMaxFrames - 100; ++i) {
        const bool left = rng.Range(0, 2) == 0;
        const int hold = rng.Range(3, 50);
        script +=
            std::to_string(frame) + " down 0 " + std::to_string(left ? kLeftX : kRightX) + " 960\n";
        frame += hold;
        script += std::to_string(frame) + " up 0\n";
        frame += rng.Range(1, 60);
    }
    return script;
}

/// Touches decided live from the scene: which side to hold so the ball reaches its hole.
class SteeringHand final : public eng::InputSource {
public:
    struct Gains {
        float position = 3;  // degrees of tilt per unit off target
        float speed = 3;     // per unit a second
        float limit = 12;
        float early = 0.15f;  // stop lifting this far below the hole
    };
    explicit SteeringHand(Gains gains, bool liftForever)
        : gains_(gains), liftForever_(liftForever) {}

    std::string script;

    void Poll(std::vector<eng::InputEvent>& out) override {
        ++frame_;
        const int side = Decide();
        if (side == held_)
            return;
        if (held_ != 0) {
            out.push_back(eng::InputEvent::FingerUp(0));
            script += std::to_string(frame_) + " up 0\n";
        }
        if (side != 0) {
            const eng::Vec2 at{side < 0 ? float(kLeftX) : float(kRightX), 960};
            out.push_back(eng::InputEvent::FingerDown(0, at));
            script += std::to_string(frame_) + " down 0 " + std::to_string(int(at.x)) + " 960\n";
        }
        held_ = side;
    }

private:
    int Decide() {
        using namespace vindle::classic;
        Control* control = ControlStatic::getInstance();
        if (!control || control->stage() != Stages::Level || !control->canControl ||
            !control->platform)
            return 0;
        // Hold each choice a few frames: a finger is not faster than that.
        if (frame_ - decidedAt_ < 4)
            return held_;
        decidedAt_ = frame_;
        const BallBehaviour* ball = nullptr;
        for (const auto& object : control->playerBalls) {
            const auto* b = object ? object->GetComponent<BallBehaviour>() : nullptr;
            if (b && !b->inHole() && !b->homeHole) {
                ball = b;
                break;
            }
        }
        if (!ball || !ball->body || !ball->ballRigidbody)
            return 0;
        const eng::Vec3 at = ball->body->Position();
        const HomeHoleBehaviour* target = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const auto& hole : control->homeHoles) {
            if (!hole)
                continue;
            const float d = eng::Distance(hole->GetTransform().Position(), at);
            if (d < best) {
                best = d;
                target = hole.Get();
            }
        }
        if (!target)
            return 0;
        // Lifting for ever: a goal far above the middle.
        const eng::Vec3 goal =
            liftForever_ ? eng::Vec3{0, 1000, 0} : target->GetTransform().Position();
        float angle = control->platform->GetTransform().EulerAngles().z;
        if (angle > 180)
            angle -= 360;
        const bool lifting = at.y < goal.y - gains_.early;
        const float aimX = lifting ? std::clamp(goal.x, -3.0f, 3.0f) : goal.x;
        const float wanted = std::clamp(
            gains_.position * (at.x - aimX) + gains_.speed * ball->ballRigidbody->Velocity().x,
            -gains_.limit, gains_.limit);
        if (!lifting && std::fabs(angle - wanted) < 3)
            return 0;
        return angle < wanted ? 1 : -1;
    }

    Gains gains_;
    bool liftForever_;
    int frame_ = 0;
    int decidedAt_ = -100;
    int held_ = 0;
};

/// Whether the run ends an attempt by the bar's height: the bar past its limit while the ball
/// still rides it.
bool LostTooHigh(vindle::classic::ClassicRun& run) {
    using namespace vindle::classic;
    while (run.Frame() < kMaxFrames) {
        run.Step();
        const Control& control = run.GetControl();
        if (control.deathCounter == 0)
            continue;
        const float barY = control.platform->GetTransform().Position().y;
        const auto* ball = control.playerBalls.empty() || !control.playerBalls[0]
                               ? nullptr
                               : control.playerBalls[0]->GetComponent<BallBehaviour>();
        return barY - control.maxY > 2.775f && ball && ball->body->Position().y > barY;
    }
    return false;
}

bool Replays(int level, const std::string& script, bool tooHigh, int* frames) {
    if (!tooHigh)
        return Wins(level, script, frames);
    vindle::classic::ClassicRunSettings settings;
    settings.level = level;
    settings.touches = std::make_unique<eng::ScriptedInputSource>(script);
    settings.maxFrames = kMaxFrames;
    vindle::classic::ClassicRun run(std::move(settings));
    const bool lost = LostTooHigh(run);
    if (frames)
        *frames = run.Frame();
    return lost;
}

bool Steers(int level, eng::Rng& rng, std::string& script, bool tooHigh = false) {
    SteeringHand::Gains gains;
    gains.position = rng.Range(1.0f, 6.0f);
    gains.speed = rng.Range(0.0f, 6.0f);
    gains.limit = rng.Range(5.0f, 20.0f);
    gains.early = rng.Range(0.0f, 0.5f);
    auto hand = std::make_unique<SteeringHand>(gains, tooHigh);
    SteeringHand* live = hand.get();
    vindle::classic::ClassicRunSettings settings;
    settings.level = level;
    settings.touches = std::move(hand);
    settings.maxFrames = kMaxFrames;
    settings.stopAfterLevels = 1;
    vindle::classic::ClassicRun run(std::move(settings));
    bool done = false;
    if (tooHigh) {
        done = LostTooHigh(run);
    } else {
        run.Play();
        done = run.LevelsCompleted() >= 1;
    }
    script = live->script;
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    int argi = 1;
    bool tooHigh = false;
    for (bool more = true; more;) {
        more = false;
        if (argi + 1 < argc && std::string(argv[argi]) == "--resources") {
            eng::Paths::SetResourceRoot(argv[argi + 1]);
            argi += 2;
            more = true;
        } else if (argi < argc && std::string(argv[argi]) == "--too-high") {
            tooHigh = true;
            ++argi;
            more = true;
        }
    }
    if (argi >= argc) {
        std::fprintf(stderr,
                     "usage: classic_script_search [--resources DIR] LEVEL [TRIES] [SEED]\n");
        return 2;
    }
    const int level = std::atoi(argv[argi]);
    const int tries = argi + 1 < argc ? std::atoi(argv[argi + 1]) : 2000;
    const auto seed = static_cast<std::uint64_t>(argi + 2 < argc ? std::atoll(argv[argi + 2]) : 1);
    eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
    eng::Log::SetConsoleLevel(eng::LogLevel::Error);
    eng::Rng rng(seed);
    for (int i = 0; i < tries; ++i) {
        std::string script;
        if (i % 2 == 0 && !tooHigh)
            script = RandomScript(rng);
        else if (!Steers(level, rng, script, tooHigh))
            continue;
        int frames = 0;
        if (!Replays(level, script, tooHigh, &frames) || !Replays(level, script, tooHigh, nullptr))
            continue;
        std::printf("# %s classic level %d in %d frames (try %d)\n%s",
                    tooHigh ? "loses, the bar too high," : "wins", level, frames, i + 1,
                    script.c_str());
        return 0;
    }
    std::fprintf(stderr, "no script won level %d in %d tries\n", level, tries);
    return 1;
}
