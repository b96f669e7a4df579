/*
 * Tracks the live systems, sums frame time into the audio clock and drives the enabled sources.
 * PollInput moves the clock forward; EndOfFrame lets every source end or refresh its voices before
 * the backend's own update. Destroying the current system makes the latest one still alive current
 * again.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>

#include "engine/audio/headless_audio_backend.hpp"
#include "engine/scene/time.hpp"

namespace eng {

namespace {

std::vector<AudioSystem*>& Live() {
    static std::vector<AudioSystem*> live;
    return live;
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>()) {
    Live().push_back(this);
}

AudioSystem::~AudioSystem() {
    // Sources and listeners outliving it (another engine's) fall back to keeping time alone.
    for (AudioSource* s : sources_)
        s->system_ = nullptr;
    for (AudioListener* l : listeners_)
        l->system_ = nullptr;
    std::erase(Live(), this);
}

AudioSystem* AudioSystem::Current() {
    return Live().empty() ? nullptr : Live().back();
}

const AudioListener* AudioSystem::Listener() const {
    return listeners_.empty() ? nullptr : listeners_.front();
}

void AudioSystem::PollInput() {
    // Summed in double: from 524288 s on, floats are 1/16 s apart and adding 1/60 s would change
    // nothing.
    clock_ += static_cast<double>(Time::UnscaledDeltaTime());
}

void AudioSystem::EndOfFrame() {
    for (AudioSource* s : sources_)
        s->Pump(*this);
    backend_->Update();
}

}  // namespace eng
