/*
 * Keeps an extra ball's pictures in step with its physics body. Start finds the rigid body, Update
 * copies the pose each frame, and DisableAnimator stops the clip when its event fires.
 */
#include "classic/extra_ball_behaviour.hpp"

#include <vector>

#include "engine/scene/scene_object.hpp"

namespace vindle::classic {

void ExtraBallBehaviour::Start() {
    // A rigid body assigned beforehand is kept.
    if (body && !rb)
        rb = body->GetSceneObject().GetComponent<eng::Rigidbody2D>();
}

void ExtraBallBehaviour::DisableAnimator() {
    if (animator)
        animator->SetEnabled(false);
}

void ExtraBallBehaviour::Update() {
    if (!body)
        return;
    if (trBallTop) {
        // World rotation and position are set, so the 0.1 lift stays upward however the body has
        // rolled.
        trBallTop->SetRotation(body->Rotation());
        trBallTop->SetPosition(body->Position() + eng::Vec3{0, 0.1f, 0});
    }
    if (trBallBottom)
        trBallBottom->SetRotation(eng::Quat::Identity());
}

void ExtraBallBehaviour::ShowPictures(const eng::Ref<eng::Transform>& picture, bool show) {
    if (!picture)
        return;
    std::vector<eng::SpriteRenderer*> renderers;
    picture->GetSceneObject().GetComponentsInChildren(renderers, true);
    for (eng::SpriteRenderer* r : renderers)
        r->SetEnabled(show);
}

}  // namespace vindle::classic
