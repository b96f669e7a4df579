#pragma once
// AudioMixer: groups that sources play through, each with a volume exposed as a named
// parameter in decibels. 0 dB is full volume; -80 dB and below is silence.
//
// Made once by the game and shared: a group keeps its mixer alive.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class AudioMixer;

inline constexpr float kMinDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;

/// 10^(dB / 20); exactly 0 at -80 dB and below. NaN gives 0.
float DecibelsToGain(float decibels);

class AudioMixerGroup {
public:
    const std::string& Name() const { return name_; }
    AudioMixer& Mixer() const { return *mixer_; }
    /// The name of the parameter that holds this group's volume.
    const std::string& VolumeParameter() const { return parameter_; }
    /// The gain its volume parameter gives now.
    float Gain() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer* mixer, std::string name, std::string parameter)
        : mixer_(mixer), name_(std::move(name)), parameter_(std::move(parameter)) {}

    AudioMixer* mixer_;
    std::string name_;
    std::string parameter_;
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create(std::string name);

    const std::string& Name() const { return name_; }

    /// A new group whose volume is the exposed parameter `volumeParameter`, starting at 0 dB.
    /// Throws std::invalid_argument when the group name or the parameter is taken.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::string volumeParameter);
    /// The group of that name, or none.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name);

    /// Sets an exposed parameter, clamped to [-80, 20] dB. False (and an error line) for an
    /// unknown name or a value that is not a number.
    bool SetFloat(std::string_view parameter, float decibels);
    /// False when there is no such parameter.
    bool GetFloat(std::string_view parameter, float& decibels) const;

    /// Bumped by every change of a parameter, so backends can refresh volumes only then.
    unsigned Version() const { return version_; }

private:
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}

    struct Parameter {
        std::string name;
        float decibels = 0;
    };
    const Parameter* Find(std::string_view name) const;

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
    unsigned version_ = 0;

    friend class AudioMixerGroup;
};

}  // namespace eng
