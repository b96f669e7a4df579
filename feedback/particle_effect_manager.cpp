/*
 * Indexes the effect objects by kind once at wake-up, then answers show requests from that table.
 * An effect added below it later is not picked up by itself.
 */
#include "feedback/particle_effect_manager.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::ParticleEffects {

void ParticleEffectManager::Awake() {
    Singleton<ParticleEffectManager>::Awake();
    std::vector<ParticleEffect*> effects;
    GetSceneObject().GetComponentsInChildren(effects, true);
    for (ParticleEffect* effect : effects) {
        // An existing entry is left untouched and returned in the iterator, so the log can name
        // both the kept effect and the rejected one.
        auto [it, added] = effectTable.try_emplace(effect->EffectType(), effect);
        if (!added)
            eng::Log::Error(
                "Two particle effects of kind {} under '{}': '{}' is kept, '{}' left out",
                static_cast<int>(effect->EffectType()), Name(),
                it->second ? it->second->Name() : std::string("?"), effect->Name());
    }
}

void ParticleEffectManager::ShowParticleEffectAt(ParticleEffectType particleEffectType,
                                                 eng::Vec3 position) {
    const auto it = effectTable.find(particleEffectType);
    if (it == effectTable.end())
        return;
    ParticleEffect* effect = it->second.Get();
    if (!effect)
        return;
    // Moved before it is activated, so a burst at time zero starts at the new place.
    effect->GetTransform().SetPosition(position);
    effect->GetSceneObject().SetActive(true);
}

}  // namespace vindle::ParticleEffects
