/*
 * Runs a particle effect frame by frame. Update moves and ages the living particles, drops expired
 * ones, emits what falls due in this frame's slice of the cycle, then recomputes size and colour.
 * Play starts a run by resetting the clock, the emission carry and the random generator. Three
 * flags steer it: emitting_ while new particles may come, playing_ until the run ends or is
 * stopped, and pendingStopAction_ while the stop action is still owed.
 */
#include "engine/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace eng {

void ParticleSystem::Awake() {
    // Clamped first, because a negative limit would convert to a huge unsigned size.
    particles_.reserve(static_cast<std::size_t>(std::max(main.maxParticles, 0)));
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake)
        Play();
}

void ParticleSystem::OnDisable() {
    particles_.clear();
    // If emitting_ stayed true, the Play on the next enable would return early instead of
    // restarting.
    playing_ = emitting_ = pendingStopAction_ = false;
}

void ParticleSystem::Play() {
    if (emitting_)
        return;
    particles_.reserve(static_cast<std::size_t>(std::max(main.maxParticles, 0)));
    rng_.Reseed(main.randomSeed);
    time_ = 0;
    rateCarry_ = 0;
    playing_ = emitting_ = pendingStopAction_ = true;
}

// pendingStopAction_ stays set, so the stop action still runs once the remaining particles have
// died.
void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    playing_ = false;
    if (clear)
        particles_.clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    EmitAged(count, 0.0f);
}

void ParticleSystem::EmitAged(int count, float age) {
    const Vec3 origin = GetTransform().Position();
    const Vec3 up = GetTransform().Up();
    const float upAngle = std::atan2(up.y, up.x) * kRad2Deg;
    // Room goes negative if maxParticles was lowered below the live count; the loop then adds
    // nothing.
    const int room = std::max(main.maxParticles, 0) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.lifetime = std::max(main.startLifetime.Draw(rng_), 0.0f);
        const float speed = main.startSpeed.Draw(rng_);
        // With the object upright upAngle is 90, so a coneAngle of 30 gives directions between 75
        // and 105 degrees.
        const float angle =
            (main.coneAngle >= 360 ? rng_.Range(0.0f, 360.0f)
                                   : upAngle + rng_.Range(-0.5f, 0.5f) * main.coneAngle) *
            kDeg2Rad;
        p.velocity = Vec3{std::cos(angle) * speed, std::sin(angle) * speed, 0.0f};
        p.startSize = main.startSize.Draw(rng_);
        p.size = p.startSize;
        p.color = main.startColor;
        p.age = age;
        p.position = origin + p.velocity * age;
        // A particle whose life is already over never shows.
        if (p.age < p.lifetime)
            particles_.push_back(p);
    }
}

void ParticleSystem::EmitWindow(float from, float to, bool closed) {
    for (const ParticleBurst& b : emission.bursts) {
        // Windows are [from, to), and the last one of a run [from, to], so a burst at the end
        // (or at 0 in a system of no duration) still fires.
        if (b.time >= from && (b.time < to || (closed && b.time == to)))
            EmitAged(b.count, to - b.time);
    }
    if (emission.rateOverTime > 0) {
        rateCarry_ += emission.rateOverTime * (to - from);
        // The slack keeps 30 per second at 60 frames from rounding down to 29.
        const int n = static_cast<int>(rateCarry_ + 1e-4f);
        // The fraction carries over: 30 per second at 1/60 s adds 0.5 a frame, so one particle
        // appears every second frame. The slack can leave this slightly below zero, which later
        // frames make up.
        rateCarry_ -= static_cast<float>(n);
        EmitAged(n, 0.0f);
    }
}

void ParticleSystem::Simulate(float dt) {
    const float fall = -kGravity * main.gravityModifier * dt;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y += fall;
        p.position = p.position + p.velocity * dt;
    }
    // Removed before emission, so the dead free their places under maxParticles for this frame's
    // new particles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        const float duration = std::max(main.duration, 0.0f);
        float from = time_;
        float to = time_ + dt;
        // With duration 1, time_ 0.9 and a step of 0.3, this emits for 0.9 to 1, wraps, then emits
        // for 0 to 0.2 and leaves time_ at 0.2.
        if (main.loop && duration > 0) {
            // Each cycle fires its bursts again.
            // Capped, so a tiny duration cannot stall a frame; the rest of a long step is dropped.
            for (int cycles = 0; to >= duration; ++cycles) {
                if (cycles == 64) {
                    to = std::fmod(to, duration);
                    break;
                }
                EmitWindow(from, duration, false);
                from = 0;
                to -= duration;
            }
            EmitWindow(from, to, false);
            time_ = to;
        } else {
            const bool last = to >= duration;
            // Never before from, so a duration shortened mid-run cannot give a window of negative
            // length.
            const float end = std::max(std::min(to, duration), from);
            EmitWindow(from, end, last);
            time_ = end;
            if (last)
                emitting_ = false;
        }
    }

    // Runs after emission so that new particles are covered too. Colour restarts from
    // main.startColor, so changing that recolours living particles, while each keeps the start
    // size it drew.
    for (Particle& p : particles_) {
        const float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
        p.size = sizeOverLifetime.enabled ? p.startSize * sizeOverLifetime.size.Evaluate(t)
                                          : p.startSize;
        p.color = colorOverLifetime.enabled
                      ? main.startColor * Lerp(colorOverLifetime.start, colorOverLifetime.end, t)
                      : main.startColor;
    }
}

void ParticleSystem::Update() {
    // The pending flag lets a system emptied by Stop(true) through once more, so that it reaches
    // Finish.
    if (!IsAlive() && !pendingStopAction_)
        return;
    Simulate(Time::DeltaTime());
    if (!IsAlive())
        Finish();
}

void ParticleSystem::Finish() {
    playing_ = false;
    if (!pendingStopAction_)
        return;
    // Cleared before acting, so one Play leads to at most one stop action.
    pendingStopAction_ = false;
    switch (main.stopAction) {
        case ParticleStopAction::Disable:
            GetSceneObject().SetActive(false);
            break;
        case ParticleStopAction::Destroy:
            Destroy(GetSceneObject());
            break;
        case ParticleStopAction::None:
            break;
    }
}

}  // namespace eng
