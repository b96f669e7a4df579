/*
 * Draws one clip uniformly by index.
 */
#include "feedback/audio_volume_group.hpp"

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace vindle {

eng::AudioClipRef AudioVolumeGroup::GetRandomClip() const {
    if (audioClips.empty()) {
        eng::Log::Error("AudioVolumeGroup has no clips to pick from");
        return nullptr;
    }
    // The upper bound is exclusive: three clips give an index of 0, 1 or 2.
    const int index = eng::Random::Range(0, static_cast<int>(audioClips.size()));
    return audioClips[static_cast<std::size_t>(index)];
}

}  // namespace vindle
