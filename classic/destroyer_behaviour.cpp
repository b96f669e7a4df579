/*
 * Sorts what enters the trigger by its tag and acts only while the controller accepts input. A
 * player ball leads to a message to the controller, while the other kinds are hidden through their
 * parent's animator and the attempt goes on.
 */
#include "classic/destroyer_behaviour.hpp"

#include "classic/ball_behaviour.hpp"
#include "classic/control.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/message_table.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle::classic {

namespace {

// Looks only at the direct parent, unlike the player ball's component search. Without a parent or
// an animator there, nothing happens.
void HideParent(const eng::Collider2D& other) {
    const eng::Transform* parent = other.GetTransform().Parent();
    if (!parent)
        return;
    if (auto* animator = parent->GetSceneObject().GetComponent<eng::Animator>())
        animator->SetTrigger("Hide");
}

}  // namespace

void DestroyerBehaviour::OnTriggerEnter2D(eng::Collider2D& other) {
    Control* control = ControlStatic::getInstance();
    if (!control)
        return;
    const eng::SceneObject& object = other.GetSceneObject();
    if (object.CompareTag("Ball") && control->canControl) {
        const auto* ballOf = object.GetComponentInParent<BallBehaviour>(true);
        // A ball already in a goal hole is not lost, so it must not cause a game over.
        if (ballOf && !ballOf->inHole()) {
            control->RunHaptic(HapticType::PBall_Out, false);
            eng::MessageArgs args;
            args.intParameter = 0;
            eng::SendMessage(control->GetSceneObject(), "ShowGameOver", args);
        }
    }
    if (object.CompareTag("Antogonist") && control->canControl)
        HideParent(other);
    if (object.CompareTag("Small") && control->canControl)
        HideParent(other);
}

}  // namespace vindle::classic
