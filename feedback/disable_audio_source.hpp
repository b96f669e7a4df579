#pragma once
// DisableAudioSource: on a pooled source, hides its own object once its sound has ended, which
// hands the source back to its pool.

#include "engine/audio/audio_source.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class DisableAudioSource final : public eng::Component {
public:
    eng::Ref<eng::AudioSource> source;

    void Awake() override;
    void Update() override;
};

}  // namespace vindle
