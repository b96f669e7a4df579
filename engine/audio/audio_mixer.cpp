/*
 * Turns named decibel settings into linear gains for the groups of a mixer. A group stores its
 * parameter's name, not its value, and looks it up through the mixer on each Gain() call, so a
 * SetFloat takes effect the next time a gain is computed. Group handles share the mixer's
 * reference count, which is why the mixer has to live in a shared_ptr, as Create arranges.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/log.hpp"

namespace eng {

float DecibelsToGain(float decibels) {
    // Negated so that NaN also lands here. Above the floor, 20 dB gives 10, 0 dB gives 1 and -20
    // dB gives 0.1.
    if (!(decibels > kMinDecibels))
        return 0.0f;
    return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

float AudioMixerGroup::Gain() const {
    const AudioMixer::Parameter* p = mixer_->Find(parameter_);
    return p ? DecibelsToGain(p->decibels) : 1.0f;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name,
                                                      std::string volumeParameter) {
    for (const auto& g : groups_)
        if (g->name_ == name)
            throw std::invalid_argument("mixer '" + name_ + "' already has a group '" + name + "'");
    if (Find(volumeParameter))
        throw std::invalid_argument("mixer '" + name_ + "' already exposes '" + volumeParameter +
                                    "'");
    parameters_.push_back({volumeParameter, 0.0f});
    // Held by unique_ptr so that a group's address survives growth of the vector; the handles
    // point straight at it.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(
        new AudioMixerGroup(this, std::move(name), std::move(volumeParameter))));
    // The group shares ownership of its mixer.
    return std::shared_ptr<AudioMixerGroup>(shared_from_this(), groups_.back().get());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) {
    for (const auto& g : groups_)
        if (g->name_ == name)
            return std::shared_ptr<AudioMixerGroup>(shared_from_this(), g.get());
    return nullptr;
}

const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
    for (const Parameter& p : parameters_)
        if (p.name == name)
            return &p;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    auto* p = const_cast<Parameter*>(Find(parameter));
    if (!p) {
        Log::Error("Mixer '{}' exposes no parameter '{}'", name_, parameter);
        return false;
    }
    if (std::isnan(decibels)) {
        Log::Error("Mixer '{}': '{}' set to NaN, refused", name_, parameter);
        return false;
    }
    const float clamped = std::clamp(decibels, kMinDecibels, kMaxDecibels);
    // Compared after clamping: setting -100 twice, starting from 0, stores -80 and bumps the
    // version once.
    if (p->decibels != clamped) {
        p->decibels = clamped;
        ++version_;
    }
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const Parameter* p = Find(parameter);
    if (!p)
        return false;
    decibels = p->decibels;
    return true;
}

}  // namespace eng
