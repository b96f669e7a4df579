#pragma once
// PegBehaviour: a timed peg. Once play begins it stays up for upFor seconds, then down for at
// least downFor, and rises again only when the bar is not over it. Its solid colliders exist
// only while it is up, and only through its animations: the rising clip calls PopUp, the
// sinking clip PopDown (animation events), so a peg is solid exactly when its picture is up.

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle::classic {

class PegBehaviour final : public eng::Component, public eng::MessageReceiver {
public:
    float upFor = 0;
    float downFor = 0;
    eng::Ref<eng::SpriteRenderer> pegUp;
    eng::Ref<eng::SpriteRenderer> pegDown;
    /// Solid only while the peg is up; tagged "Obstacle".
    std::vector<eng::Ref<eng::Collider2D>> cols;
    /// Notices the bar above the peg.
    eng::Ref<eng::Collider2D> trigger;
    eng::Ref<eng::AudioSource> audioSource;
    bool isInit = false;
    bool canUp = true;
    float timer = 0;
    eng::Ref<eng::Animator> anim;
    std::string sceneName;

    bool isUp() const { return isUp_; }
    /// Fires "PopUp" or "PopDown", then stores the value.
    void SetIsUp(bool value);
    void Initialize();
    void Terminate();
    void PlatformOver() { canUp = false; }
    void PlatformOut() { canUp = true; }

    // Animation events.
    void PopUp();
    void PopDown();

    const eng::MessageTable& Messages() const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay2D(eng::Collider2D& other) override;
    void OnTriggerExit2D(eng::Collider2D& other) override;

private:
    bool isUp_ = false;
};

}  // namespace vindle::classic
