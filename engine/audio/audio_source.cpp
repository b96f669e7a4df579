/*
 * Keeps a list of voices per source and decides from the clock and frame number alone when each
 * has ended. Play and PlayOneShot add voices through StartVoice, Pump retires them or refreshes
 * their gains, and Stop clears them; the backend is told of these steps but not asked about them.
 * A source registers with the current system when enabled and leaves it when disabled. Without a
 * system, voices get id 0 and EndVoice skips the backend.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

namespace {

float PlaybackPitch(float pitch) {
    return std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
}

}  // namespace

double AudioSource::Now() const {
    return system_ ? system_->Clock() : static_cast<double>(Time::UnscaledTime());
}

bool AudioSource::Over(const Voice& voice, double now, std::uint64_t frame) {
    if (std::isinf(voice.duration))
        return false;
    // Heard on the frame it started, however short.
    if (frame == voice.frame)
        return false;
    // The difference is taken in double, then narrowed to match the float duration: 0.1 as a
    // double is less than 0.1f, so a 0.1 s sound would otherwise outlast an elapsed 0.1 s.
    return static_cast<float>(now - voice.start) >= voice.duration;
}

bool AudioSource::IsPlaying() const {
    const double now = Now();
    const std::uint64_t frame = Time::FrameCount();
    // Tests the time and not just whether voices_ is empty, as ended voices stay listed until the
    // next Pump or StartVoice drops them.
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return !Over(v, now, frame); });
}

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled())
        return true;
    Log::Warning("{} refused: the audio source on '{}' is disabled or inactive", what, Name());
    return false;
}

float AudioSource::DistanceGain(const AudioSystem* system) const {
    if (!(spatialBlend > 0) || !system)
        return 1.0f;
    const AudioListener* listener = system->Listener();
    if (!listener)
        return 1.0f;
    const Vec3 a = GetTransform().Position();
    const Vec3 b = listener->GetTransform().Position();
    const float d = std::hypot(a.x - b.x, a.y - b.y);
    float heard;
    // These two tests keep the division below away from zero: if maxDistance is not above
    // minDistance, one of them is taken. With distances 1 and 5, d = 3 gives 0.5, and a blend of
    // 0.5 then yields 0.75.
    if (d <= minDistance)
        heard = 1.0f;
    else if (d >= maxDistance)
        heard = 0.0f;
    else
        heard = 1.0f - (d - minDistance) / (maxDistance - minDistance);
    return LerpUnclamped(1.0f, heard, Clamp01(spatialBlend));
}

float AudioSource::GainOf(const Voice& voice, float distanceGain) const {
    if (mute)
        return 0.0f;
    const float group = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    // The outer clamp matters because scale has no upper limit and a group at 20 dB multiplies by
    // 10.
    return Clamp01(Clamp01(volume) * voice.scale * group * distanceGain);
}

void AudioSource::StartVoice(const AudioClipRef& sound, float scale, bool oneShot) {
    const double now = Now();
    const std::uint64_t frame = Time::FrameCount();
    // Ended one-shots are dropped here too, for sources no system pumps.
    std::erase_if(voices_, [&](const Voice& v) {
        if (!Over(v, now, frame))
            return false;
        EndVoice(v, false);
        return true;
    });

    // Fixed for the life of the voice: a 3 s clip started at pitch 2 lasts 1.5 s even if pitch
    // changes later.
    const float rate = PlaybackPitch(pitch);
    const bool looping = loop && !oneShot;
    Voice voice{system_ ? system_->NewVoice() : 0,
                now,
                looping ? std::numeric_limits<float>::infinity() : sound->Length() / rate,
                frame,
                std::isnan(scale) ? 0.0f : std::max(scale, 0.0f),
                0.0f,
                oneShot};
    // Worked out once the voice exists, because GainOf reads its scale. It counts as already sent,
    // since Start carries it to the backend.
    voice.gain = GainOf(voice, DistanceGain(system_));
    voices_.push_back(voice);

    if (system_) {
        VoiceStart start;
        start.clip = sound;
        start.volume = Clamp01(volume) * voice.scale;
        start.gain = voice.gain;
        start.pitch = rate;
        start.loop = looping;
        start.oneShot = oneShot;
        start.group = outputAudioMixerGroup ? outputAudioMixerGroup->Name() : std::string();
        start.frame = frame;
        start.sourceId = Id();
        system_->Backend().Start(voice.id, start);
    }
}

void AudioSource::EndVoice(const Voice& voice, bool cut) {
    if (!system_ || voice.id == 0)
        return;
    if (cut)
        system_->Backend().Stop(voice.id);
    else
        system_->Backend().Finished(voice.id);
}

void AudioSource::Play() {
    if (!CanPlay("Play"))
        return;
    if (!clip) {
        Log::Warning("The audio source on '{}' has no clip to play", Name());
        return;
    }
    // Drops the voice of the previous Play but leaves one-shots running, so a source has at most
    // one voice that is not a one-shot.
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.oneShot)
            return false;
        EndVoice(v, true);
        return true;
    });
    StartVoice(clip, 1.0f, false);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Error("PlayOneShot was called with a null audio clip on '{}'", Name());
        return;
    }
    if (!CanPlay("PlayOneShot"))
        return;
    StartVoice(oneShot, volumeScale, true);
}

void AudioSource::Stop() {
    const double now = Now();
    const std::uint64_t frame = Time::FrameCount();
    // A voice past its length but not yet pumped is reported as finished, not cut, so a device can
    // still play its last samples.
    for (const Voice& v : voices_)
        EndVoice(v, !Over(v, now, frame));
    voices_.clear();
}

void AudioSource::Pump(AudioSystem& system) {
    const double now = system.Clock();
    const std::uint64_t frame = Time::FrameCount();
    const float distance = DistanceGain(&system);
    std::erase_if(voices_, [&](Voice& v) {
        if (Over(v, now, frame)) {
            EndVoice(v, false);
            return true;
        }
        const float gain = GainOf(v, distance);
        if (gain != v.gain) {
            v.gain = gain;
            system.Backend().SetGain(v.id, gain);
        }
        return false;
    });
}

void AudioSource::OnEnable() {
    system_ = AudioSystem::Current();
    if (system_)
        system_->sources_.push_back(this);
}

void AudioSource::OnDisable() {
    // Must come before system_ is cleared, as EndVoice reaches the backend through it.
    Stop();
    if (system_)
        std::erase(system_->sources_, this);
    system_ = nullptr;
}

void AudioListener::OnEnable() {
    system_ = AudioSystem::Current();
    if (system_)
        system_->listeners_.push_back(this);
}

void AudioListener::OnDisable() {
    if (system_)
        std::erase(system_->listeners_, this);
    system_ = nullptr;
}

}  // namespace eng
