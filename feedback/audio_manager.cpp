/*
 * Plays the game's sounds through a few long-lived sources and loads their clips by name. One-shot
 * and looping obstacle sounds draw on two separate pools, in which an inactive object means a free
 * source, so whoever takes one must activate it. CheckAudioDistance plays positioned one-shots
 * itself, while GetObstacleLoopSource only finds a source and leaves its setup and return to the
 * caller. Sounds() is the table that LoadSounds walks to fill the clip and group members.
 */
#include "feedback/audio_manager.hpp"

#include <cmath>
#include <string>

#include "core/vindle_consts.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace vindle {

namespace {

// An empty reference is not free, so callers may dereference a source that passes this test.
bool Free(const eng::Ref<eng::AudioSource>& source) {
    const eng::AudioSource* s = source.Get();
    return s && !s->GetSceneObject().ActiveInHierarchy();
}

}  // namespace

void AudioManager::MuteSoundFX(bool isMuted) {
    if (fxGroup)
        fxGroup->Mixer().SetFloat("fxVolume", isMuted ? kMutedDecibels : 0.0f);
}

void AudioManager::MuteMusic(bool isMuted) {
    if (musicGroup)
        musicGroup->Mixer().SetFloat("musicVolume", isMuted ? kMutedDecibels : 0.0f);
    // Muting only lowers the mixer level and does not stop the source. Unmuting therefore has to
    // start the music only if it isn't already playing, which avoids restarting a running track.
    if (!isMuted && musicSource && !musicSource->IsPlaying())
        musicSource->Play();
}

// There is a single loop source, so a new loop takes over the clip and volume of the one before.
void AudioManager::StartLoop(const eng::AudioClipRef& clip, float volume) {
    eng::AudioSource* source = loopSource.Get();
    if (!source)
        return;
    source->GetSceneObject().SetActive(true);
    source->volume = volume;
    source->clip = clip;
    source->Play();
}

void AudioManager::StopLoop() {
    eng::AudioSource* source = loopSource.Get();
    if (!source)
        return;
    source->Stop();
    source->GetSceneObject().SetActive(false);
}

// Falls back to a listener found in the scene when no camera transform is set. On false, y is left
// untouched, so callers must check the result before using it.
bool AudioManager::CameraHeight(float& y) const {
    if (const eng::Transform* camera = cameraTransform.Get()) {
        y = camera->Position().y;
        return true;
    }
    if (const auto* listener = eng::FindObjectOfType<eng::AudioListener>()) {
        y = listener->GetTransform().Position().y;
        return true;
    }
    return false;
}

void AudioManager::CheckAudioDistance(const eng::Transform& audioTransform,
                                      const eng::AudioClipRef& clip) {
    float cameraY = 0;
    if (!CameraHeight(cameraY)) {
        eng::Log::Warning("AudioManager: no camera to measure '{}' against; not played",
                          clip ? clip->Name() : std::string("(none)"));
        return;
    }
    const eng::Vec3 at = audioTransform.Position();
    if (std::fabs(at.y - cameraY) > VindleConsts::audioDistThreshold)
        return;
    // The first free source wins. When all are busy the sound is dropped without a message, since
    // a late one-shot would no longer fit its event.
    for (const auto& candidate : obstacleSources) {
        if (!Free(candidate))
            continue;
        eng::AudioSource& source = *candidate;
        source.GetTransform().SetPosition(at);
        source.GetSceneObject().SetActive(true);
        source.PlayOneShot(clip);
        return;
    }
}

eng::AudioSource* AudioManager::GetObstacleLoopSource() const {
    for (const auto& candidate : obstacleLoopSources)
        if (Free(candidate))
            return candidate.Get();
    return nullptr;
}

// Members are stored as pointers to members, so one static table serves any instance. A row with a
// null clip pointer describes a group, and LoadSounds chooses its branch by that. A sound without
// a row here is not loaded, and the row's name is also its file name.
const std::vector<AudioManager::Sound>& AudioManager::Sounds() {
    using M = AudioManager;
    static const std::vector<Sound> table = {
        {"hole", &M::hole},
        {"holeCelebration", &M::holeCelebration},
        {"boosterUsed", &M::boosterUsed},
        {"barriers", &M::barriers},
        {"portalIn", &M::portalIn},
        {"portalOut", &M::portalOut},
        {"keyCollect", &M::keyCollect},
        {"unlock", &M::unlock},
        {"coinCollect", nullptr, &M::coinCollect},
        {"coinStash", nullptr, &M::coinStash},
        {"peg", &M::peg},
        {"platformIn", &M::platformIn},
        {"ballIn", &M::ballIn},
        {"checkpoint", &M::checkpoint},
        {"slingshotEnter", &M::slingshotEnter},
        {"slingshotPull", &M::slingshotPull},
        {"slingshotRelease", &M::slingshotRelease},
        {"cannonEnter", &M::cannonEnter},
        {"cannonShoot", &M::cannonShoot},
        {"bumper", nullptr, &M::bumper},
        {"jetpackCollect", &M::jetpackCollect},
        {"jetpackLoop", &M::jetpackLoop},
        {"jetpackExplosion", &M::jetpackExplosion},
        {"jetpackExit", &M::jetpackExit},
        {"laserWarning", &M::laserWarning},
        {"laserEnabled", &M::laserEnabled},
        {"laserHit", &M::laserHit},
        {"rocketHit", &M::rocketHit},
        {"fail", &M::fail},
        {"rocketFly", &M::rocketFly},
        {"rocketWarning", &M::rocketWarning},
        {"slowMoIn", &M::slowMoIn},
        {"slowMoOut", &M::slowMoOut},
        {"ballSelect", &M::ballSelect},
        {"boosterSelect", &M::boosterSelect},
        {"ballUnlocked", &M::ballUnlocked},
        {"purchase", &M::purchase},
        {"error", &M::error},
        {"onSwitch", &M::onSwitch},
        {"offSwitch", &M::offSwitch},
        {"tap", nullptr, &M::tap},
        {"star", nullptr, &M::star},
    };
    return table;
}

// Returns how many table rows ended up without audio; a group counts once, however many of its
// files are absent.
int AudioManager::LoadSounds(std::string_view folder) {
    const std::string prefix = std::string(folder) + "/";
    int missing = 0;
    for (const Sound& sound : Sounds()) {
        const std::string name = prefix + std::string(sound.name);
        if (sound.clip) {
            this->*sound.clip = eng::LoadAudioClip(name);
            missing += this->*sound.clip ? 0 : 1;
            continue;
        }
        AudioVolumeGroup& group = this->*sound.group;
        // Cleared first so that loading again does not add the same clips twice.
        group.audioClips.clear();
        // Group files are numbered from 0 without gaps: given tap_0, tap_1 and tap_3, the loop
        // stops at 2 and tap_3 is not loaded. A file that exists but yields no clip is skipped,
        // and the numbering goes on.
        for (int i = 0;; ++i) {
            const std::string member = name + "_" + std::to_string(i);
            if (!eng::Resources::Exists(member + ".wav"))
                break;
            if (auto clip = eng::LoadAudioClip(member))
                group.audioClips.push_back(std::move(clip));
        }
        if (group.audioClips.empty()) {
            eng::Log::Error("Audio group '{}' has no clips ('{}_0' not found)", sound.name, name);
            ++missing;
        }
    }
    return missing;
}

}  // namespace vindle
