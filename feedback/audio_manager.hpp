#pragma once
// AudioManager: every sound of the game by name, the sources that play them, the two mixer
// volumes, the loop that follows the player, and two pools of sources placed at level objects.
//
// Callers play sounds on the manager's sources themselves, usually
//   AudioManager::Instance()->gameSource->PlayOneShot(AudioManager::Instance()->hole);
// A pooled source is free while its object is inactive; DisableAudioSource hands it back when
// its sound ends. No sound, source or clip is created while playing.

#include <memory>
#include <string_view>
#include <vector>

#include "core/singleton.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "feedback/audio_volume_group.hpp"

namespace vindle {

class AudioManager final : public Singleton<AudioManager> {
public:
    static constexpr float kMutedDecibels = -80.0f;

    std::shared_ptr<eng::AudioMixerGroup> fxGroup;     // exposes "fxVolume"
    std::shared_ptr<eng::AudioMixerGroup> musicGroup;  // exposes "musicVolume"

    eng::Ref<eng::AudioSource> gameSource;   // every one-shot of play and menus
    eng::Ref<eng::AudioSource> musicSource;  // the music track
    eng::Ref<eng::AudioSource> loopSource;   // active only between StartLoop and StopLoop
    std::vector<eng::Ref<eng::AudioSource>> obstacleSources;
    std::vector<eng::Ref<eng::AudioSource>> obstacleLoopSources;

    /// The play camera's transform, whose height the distance rules measure against. Until the
    /// scene sets it, the transform of the scene's AudioListener stands in.
    eng::Ref<eng::Transform> cameraTransform;

    // The named sounds.
    eng::AudioClipRef hole, holeCelebration, boosterUsed, barriers, portalIn, portalOut, keyCollect,
        unlock;
    AudioVolumeGroup coinCollect, coinStash;
    eng::AudioClipRef peg, platformIn, ballIn, checkpoint, slingshotEnter, slingshotPull,
        slingshotRelease, cannonEnter, cannonShoot;
    AudioVolumeGroup bumper;
    eng::AudioClipRef jetpackCollect, jetpackLoop, jetpackExplosion, jetpackExit, laserWarning,
        laserEnabled, laserHit, rocketHit, fail, rocketFly, rocketWarning, slowMoIn, slowMoOut,
        ballSelect, boosterSelect, ballUnlocked, purchase, error, onSwitch, offSwitch;
    AudioVolumeGroup tap, star;

    /// -80 dB on "fxVolume" when muted, else 0 dB.
    void MuteSoundFX(bool isMuted);
    /// -80 dB on "musicVolume" when muted, else 0 dB and the music starts if it is not playing.
    /// Muting never stops the music.
    void MuteMusic(bool isMuted);
    /// Activates the loop source and plays `clip` on it at `volume`, replacing any loop.
    void StartLoop(const eng::AudioClipRef& clip, float volume);
    void StopLoop();
    /// Plays `clip` once at `audioTransform` on the first free obstacle source, unless it is
    /// more than VindleConsts::audioDistThreshold above or below the camera, or every source is
    /// busy: then the sound is dropped.
    void CheckAudioDistance(const eng::Transform& audioTransform, const eng::AudioClipRef& clip);
    /// The first obstacle loop source whose object is inactive, or nullptr.
    eng::AudioSource* GetObstacleLoopSource() const;

    /// The camera's height, or none when there is neither a camera transform nor a listener.
    bool CameraHeight(float& y) const;

    /// One named sound: a clip or a group.
    struct Sound {
        std::string_view name;
        eng::AudioClipRef AudioManager::*clip = nullptr;
        AudioVolumeGroup AudioManager::*group = nullptr;
    };
    /// Every named sound, in table order.
    static const std::vector<Sound>& Sounds();
    /// Loads every named sound from `folder`: a clip from "<folder>/<name>", a group from
    /// "<folder>/<name>_0", "_1"... up to the first missing one. Returns how many are missing
    /// (each logged).
    int LoadSounds(std::string_view folder);
};

}  // namespace vindle
