#pragma once
// ParticleSystem: a burst or stream of short-lived particles, simulated on game (scaled) time.
// Nothing is drawn yet; the particles are plain data a renderer can read.
//
// - With main.playOnAwake (the default) it plays each time it becomes active, from the start.
// - It emits for main.duration seconds (again and again with main.loop): emission.rateOverTime
//   per second, plus each burst at its time. Every particle draws its start lifetime, speed and
//   size (a constant or a range) from the system's own generator, which Play reseeds with
//   main.randomSeed, so a replay looks the same every time.
// - It is done once it no longer emits and its last particle has died; main.stopAction then
//   hides (deactivates) or destroys its object. Effects shown on demand use Disable, so showing
//   them again is just activating them.
// - Disabling it or its object clears it at once, without the stop action.
// Particles move from the system's position in a random direction of the stage plane (x, y).
// The list is reserved for main.maxParticles: a running system allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/anim/animation_curve.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/component.hpp"

namespace eng {

/// A constant, or a range drawn from uniformly (both ends included).
struct MinMaxFloat {
    float min = 0;
    float max = 0;
    bool random = false;

    static MinMaxFloat Constant(float value) { return {value, value, false}; }
    static MinMaxFloat Range(float a, float b) { return {a, b, true}; }
    /// The largest value it can give.
    float Largest() const { return random && max > min ? max : (random ? min : max); }
    float Draw(Rng& rng) const { return random ? rng.Range(min, max) : max; }
};

struct ParticleBurst {
    float time = 0;
    int count = 0;
};

enum class ParticleStopAction : std::uint8_t { None, Disable, Destroy };

class ParticleSystem final : public Component {
public:
    static constexpr float kGravity = 9.81f;

    struct MainModule {
        float duration = 1;
        bool loop = false;
        MinMaxFloat startLifetime = MinMaxFloat::Constant(1);
        MinMaxFloat startSpeed = MinMaxFloat::Constant(5);
        MinMaxFloat startSize = MinMaxFloat::Constant(1);
        /// Degrees of spread around the object's up axis; 360 or more: every direction.
        float coneAngle = 360;
        Color startColor = Color::White();
        float gravityModifier = 0;
        int maxParticles = 100;
        bool playOnAwake = true;
        ParticleStopAction stopAction = ParticleStopAction::None;
        std::uint32_t randomSeed = 0;
    };
    struct EmissionModule {
        float rateOverTime = 0;
        std::vector<ParticleBurst> bursts;
    };
    /// The start size times the curve at age / lifetime.
    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size;
    };
    /// The start colour times a blend from `start` to `end` over the particle's life.
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color start = Color::White();
        Color end = Color::White();
    };

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 0;
        float startSize = 0;
        float size = 0;
        Color color;
    };

    MainModule main;
    EmissionModule emission;
    SizeOverLifetimeModule sizeOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;

    /// Starts from the beginning unless it is already emitting.
    void Play();
    /// Stops emitting; the particles alive live out their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    /// Emits `count` particles now (within maxParticles).
    void Emit(int count);

    /// From Play until it is done or stopped.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    /// Emitting, or particles still alive.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    /// Seconds into the current emission cycle.
    float Time() const { return time_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    std::span<const Particle> Particles() const { return particles_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Simulate(float dt);
    void EmitAged(int count, float age);
    void EmitWindow(float from, float to, bool closed);
    void Finish();

    std::vector<Particle> particles_;
    Rng rng_;
    float time_ = 0;
    float rateCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool pendingStopAction_ = false;  // played since enabled; the stop action is due when done
};

}  // namespace eng
