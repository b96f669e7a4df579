#pragma once
// The three kinds of extra balls share this: a physics body below the ball's object, an upper
// picture that rolls with the body and sits just above it, a lower picture that never turns, and
// the animator whose appearance clip calls their operations as animation events.

#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

class ExtraBallBehaviour : public eng::Component, public eng::MessageReceiver {
public:
    eng::Ref<eng::Transform> body;
    eng::Ref<eng::Rigidbody2D> rb;
    eng::Ref<eng::Collider2D> bodyCollider;
    eng::Ref<eng::Transform> trBallTop;
    eng::Ref<eng::Transform> trBallBottom;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::Animator> animator;

    /// Animation event of all three kinds.
    void DisableAnimator();

protected:
    void Start() override;
    void Update() override;
    /// Shows or hides the pictures under `picture`.
    static void ShowPictures(const eng::Ref<eng::Transform>& picture, bool show);
};

}  // namespace vindle::classic
