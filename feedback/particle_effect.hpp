#pragma once
// ParticleEffect: marks an effect object of one kind under the ParticleEffectManager. How the
// object plays and hides itself is up to the other components on it (a particle system that
// deactivates its object when done, a circle wipe).

#include "engine/scene/component.hpp"

namespace vindle::ParticleEffects {

enum class ParticleEffectType : int {
    Flash = 0,
    Spark = 1,
    LockSpark = 2,
    Smoke = 3,
    CircleWipe = 4,
    Explosion = 5,
    CoinCircleWipe = 6,
};

class ParticleEffect : public eng::Component {
public:
    ParticleEffectType effectType = ParticleEffectType::Flash;

    ParticleEffectType EffectType() const { return effectType; }
};

}  // namespace vindle::ParticleEffects
