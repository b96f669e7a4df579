/*
 * Builds the audio, haptic and effect services as scene objects and returns non-owning pointers to
 * their components. Audio gets its mixer groups, three dedicated sources and two pools whose
 * inactive objects count as free. Particle effects are set up from a table under an inactive
 * object, which is activated last so that its manager finds them when it wakes.
 */
#include "feedback/feedback_services.hpp"

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "feedback/disable_audio_source.hpp"

namespace vindle {

namespace {

using eng::MinMaxFloat;
using ParticleEffects::ParticleEffect;
using ParticleEffects::ParticleEffectType;

// The object gets its active state before the source is added, so a pooled source never sits on an
// active object during setup. The scene object owns the source; the reference is for further
// settings.
eng::AudioSource& AddSource(eng::Transform& parent, std::string name,
                            const std::shared_ptr<eng::AudioMixerGroup>& group, bool active) {
    eng::SceneObject& o = eng::CreateObject(std::move(name), &parent);
    o.SetActive(active);
    auto& source = o.AddComponent<eng::AudioSource>();
    source.outputAudioMixerGroup = group;
    return source;
}

AudioManager& CreateAudio(eng::Transform* parent, const FeedbackOptions& options) {
    eng::SceneObject& root = eng::CreateObject("AudioManager", parent);
    auto& audio = root.AddComponent<AudioManager>();
    eng::Transform& at = root.GetTransform();

    auto mixer = eng::AudioMixer::Create("Main");
    audio.fxGroup = mixer->AddGroup("Fx", "fxVolume");
    audio.musicGroup = mixer->AddGroup("Music", "musicVolume");

    audio.gameSource = &AddSource(at, "GameSource", audio.fxGroup, true);
    eng::AudioSource& music = AddSource(at, "MusicSource", audio.musicGroup, true);
    music.loop = true;
    // Slow motion brings the music back to 0.45, so that is its resting volume.
    music.volume = 0.45f;
    audio.musicSource = &music;
    eng::AudioSource& loop = AddSource(at, "LoopSource", audio.fxGroup, false);
    loop.loop = true;
    audio.loopSource = &loop;

    for (int i = 0; i < options.obstacleSources; ++i) {
        eng::AudioSource& s =
            AddSource(at, "ObstacleSource " + std::to_string(i), audio.fxGroup, false);
        s.spatialBlend = 1;
        s.maxDistance = 2 * 15.0f;
        // Frees the source without help from the caller: when the sound ends, the object goes
        // inactive and can be picked again.
        s.GetSceneObject().AddComponent<DisableAudioSource>();
        audio.obstacleSources.push_back(&s);
    }
    for (int i = 0; i < options.obstacleLoopSources; ++i) {
        eng::AudioSource& s =
            AddSource(at, "ObstacleLoopSource " + std::to_string(i), audio.fxGroup, false);
        // A looping source does not end by itself, so these get no DisableAudioSource: one stays
        // taken until its object is deactivated.
        s.loop = true;
        s.spatialBlend = 1;
        audio.obstacleLoopSources.push_back(&s);
    }

    if (!options.soundFolder.empty()) {
        audio.LoadSounds(options.soundFolder);
        // The music has no named clip in AudioManager, so it goes straight onto its source, from
        // "Sounds/music" by default.
        music.clip = eng::LoadAudioClip(options.soundFolder + "/music");
    }
    return audio;
}

// One row of the effect table. The count is both the burst size and the particle cap, and the type
// also gives the random seed.
struct EffectLook {
    ParticleEffectType type;
    const char* name;
    int count;
    MinMaxFloat lifetime;
    MinMaxFloat speed;
    MinMaxFloat size;
    eng::Color color;
    float gravity;
};

void AddEffect(eng::Transform& parent, const EffectLook& look) {
    eng::SceneObject& o = eng::CreateObject(look.name, &parent);
    // Inactive before the particle system is added, so nothing is emitted until
    // ShowParticleEffectAt activates the object.
    o.SetActive(false);
    o.AddComponent<ParticleEffect>().effectType = look.type;
    auto& ps = o.AddComponent<eng::ParticleSystem>();
    ps.main.duration = 0.1f;
    ps.main.startLifetime = look.lifetime;
    ps.main.startSpeed = look.speed;
    ps.main.startSize = look.size;
    ps.main.startColor = look.color;
    ps.main.gravityModifier = look.gravity;
    ps.main.maxParticles = look.count;
    // Deactivating the object at the end lets the next SetActive(true) start the effect again; if
    // it stayed active, a later show would only move it.
    ps.main.stopAction = eng::ParticleStopAction::Disable;
    // Adding 1 keeps the seed above zero and different for each kind: Flash (0) gets 1, Explosion
    // (5) gets 6.
    ps.main.randomSeed = static_cast<std::uint32_t>(look.type) + 1;
    ps.emission.bursts = {{0.0f, look.count}};
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = eng::AnimationCurve::Linear(0, 1, 1, 0);
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.end = eng::Color::White().WithAlpha(0);
}

}  // namespace

FeedbackServices CreateFeedbackServices(eng::Transform* parent, const FeedbackOptions& options) {
    FeedbackServices services;
    services.audio = &CreateAudio(parent, options);
    services.haptics = &eng::CreateObject("HapticManager", parent).AddComponent<HapticManager>();

    // The effects exist before their manager wakes, so its table finds them.
    eng::SceneObject& effects = eng::CreateObject("ParticleEffectManager", parent);
    // Stays inactive while it is filled, because the manager scans its children just once, in
    // Awake.
    effects.SetActive(false);
    const EffectLook looks[] = {
        {ParticleEffectType::Flash,
         "Flash",
         1,
         MinMaxFloat::Constant(0.25f),
         MinMaxFloat::Constant(0),
         MinMaxFloat::Constant(3),
         {1, 1, 1, 0.8f},
         0},
        {ParticleEffectType::Spark,
         "Spark",
         12,
         MinMaxFloat::Range(0.3f, 0.6f),
         MinMaxFloat::Range(4, 8),
         MinMaxFloat::Range(0.15f, 0.3f),
         {1, 0.95f, 0.6f, 1},
         1},
        {ParticleEffectType::LockSpark,
         "LockSpark",
         16,
         MinMaxFloat::Range(0.4f, 0.8f),
         MinMaxFloat::Range(3, 6),
         MinMaxFloat::Range(0.15f, 0.35f),
         {1, 0.8f, 0.2f, 1},
         0.5f},
        {ParticleEffectType::Smoke,
         "Smoke",
         8,
         MinMaxFloat::Range(0.8f, 1.4f),
         MinMaxFloat::Range(0.5f, 1.5f),
         MinMaxFloat::Range(1, 2),
         {0.7f, 0.7f, 0.7f, 0.6f},
         -0.05f},
        {ParticleEffectType::Explosion,
         "Explosion",
         24,
         MinMaxFloat::Range(0.4f, 0.9f),
         MinMaxFloat::Range(6, 12),
         MinMaxFloat::Range(0.3f, 0.7f),
         {1, 0.5f, 0.1f, 1},
         0.3f},
    };
    for (const EffectLook& look : looks)
        AddEffect(effects.GetTransform(), look);
    // Must run before the manager is activated. A kind already in the table above would be a
    // duplicate, of which the manager keeps one.
    if (options.addEffects)
        options.addEffects(effects.GetTransform());
    services.effects = &effects.AddComponent<ParticleEffects::ParticleEffectManager>();
    effects.SetActive(true);
    return services;
}

}  // namespace vindle
