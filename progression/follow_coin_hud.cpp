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
    // Where the attempt counter is drawn; the counter object itself when it has no text yet.
    const eng::TextRenderer* text = hud->coinText.Get();
    const eng::Vec3 counter =
        text ? text->GetTransform().Position() : hud->GetTransform().Position();
    own->SetPosition({counter.x, counter.y, own->Position().z});
}

}  // namespace vindle
