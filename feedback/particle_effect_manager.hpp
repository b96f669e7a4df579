#pragma once
// ParticleEffectManager: one ready effect object per kind, found among its descendants when it
// wakes; showing an effect moves that object and activates it. Showing a kind again while it
// still plays only moves it.

#include <map>

#include "core/singleton.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/ref.hpp"
#include "feedback/particle_effect.hpp"

namespace vindle::ParticleEffects {

class ParticleEffectManager final : public Singleton<ParticleEffectManager> {
public:
    std::map<ParticleEffectType, eng::Ref<ParticleEffect>> effectTable;

    /// Builds effectTable from every ParticleEffect below it, inactive ones included. A second
    /// effect of a kind is an authoring error: it is logged and the first one kept.
    void Awake() override;

    /// Callers give z = -6 to show an effect in front of the stage. A kind with no effect
    /// object shows nothing.
    void ShowParticleEffectAt(ParticleEffectType particleEffectType, eng::Vec3 position);
};

}  // namespace vindle::ParticleEffects
