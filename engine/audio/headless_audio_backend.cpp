/*
 * Keeps one record per started voice in a growing list and updates it as the voice changes.
 * Records stay after their voice ends, so counts and lookups cover past sounds too, until Clear
 * empties the list. Stop, Finished and SetGain find their record through Mutable and ignore an
 * unknown voice.
 */
#include "engine/audio/headless_audio_backend.hpp"

namespace eng {

void HeadlessAudioBackend::Start(VoiceId voice, const VoiceStart& s) {
    // The values follow the field order of Play; the last two set live and clear stopped.
    plays_.push_back({voice, s.clip ? s.clip->Name() : std::string(), s.volume, s.pitch, s.loop,
                      s.oneShot, s.group, s.frame, s.sourceId, s.gain, true, false});
}

// The pointer is good until the next Start or Clear, which may move or drop the records.
HeadlessAudioBackend::Play* HeadlessAudioBackend::Mutable(VoiceId voice) {
    // Recent voices are the ones that change; search from the back.
    for (auto it = plays_.rbegin(); it != plays_.rend(); ++it)
        if (it->voice == voice)
            return &*it;
    return nullptr;
}

const HeadlessAudioBackend::Play* HeadlessAudioBackend::Find(VoiceId voice) const {
    return const_cast<HeadlessAudioBackend*>(this)->Mutable(voice);
}

void HeadlessAudioBackend::Stop(VoiceId voice) {
    // The live test keeps a voice that already finished from being marked as cut short.
    if (Play* p = Mutable(voice); p && p->live) {
        p->live = false;
        p->stopped = true;
    }
}

void HeadlessAudioBackend::Finished(VoiceId voice) {
    if (Play* p = Mutable(voice))
        p->live = false;
}

void HeadlessAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Play* p = Mutable(voice); p && p->live)
        p->gain = gain;
}

int HeadlessAudioBackend::CountOf(std::string_view clip) const {
    int n = 0;
    for (const Play& p : plays_)
        n += p.clip == clip ? 1 : 0;
    return n;
}

const HeadlessAudioBackend::Play* HeadlessAudioBackend::Last(std::string_view clip) const {
    for (auto it = plays_.rbegin(); it != plays_.rend(); ++it)
        if (it->clip == clip)
            return &*it;
    return nullptr;
}

int HeadlessAudioBackend::LiveCount() const {
    int n = 0;
    for (const Play& p : plays_)
        n += p.live ? 1 : 0;
    return n;
}

}  // namespace eng
