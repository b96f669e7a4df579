/*
 * LateUpdate moves the transform that Awake stored; WorldPosition supplies x and y, even for a
 * counter that has no text yet.
 */
#include "progression/follow_coin_hud.hpp"

#include "progression/coin_hud.hpp"

namespace vindle {

void FollowCoinHUD::Awake() {
    thisTransform = &GetTransform();
}

void FollowCoinHUD::LateUpdate() {
    const CoinHUD* hud = CoinHUD::Instance();
    eng::Transform* own = thisTransform.Get();
    if (!hud || !own)
        return;
    const eng::Vec3 counter = hud->WorldPosition();
    own->SetPosition({counter.x, counter.y, own->Position().z});
}

}  // namespace vindle
