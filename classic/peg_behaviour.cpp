/*
 * Runs a timed two-state cycle for a peg: Update adds up frame time and calls SetIsUp once the
 * current state's time has run out. SetIsUp changes the logical state at once and fires an
 * animator trigger; the colliders follow later, when a clip sends PopUp or PopDown through the
 * Messages table. Trigger contacts feed back into the cycle through canUp, which Update checks
 * before a rise. The timer does not count until Initialize has run.
 */
#include "classic/peg_behaviour.hpp"

#include "classic/control.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

void PegBehaviour::Awake() {
    anim = GetSceneObject().GetComponent<eng::Animator>();
    if (anim && GetTransform().Position().x < 0)
        anim->SetBool("FromLeft", true);
}

void PegBehaviour::Start() {
    isUp_ = true;
    sceneName = GetSceneObject().GetScene().Name();
}

void PegBehaviour::SetIsUp(bool value) {
    if (anim)
        anim->SetTrigger(value ? "PopUp" : "PopDown");
    isUp_ = value;
}

void PegBehaviour::Initialize() {
    isInit = true;
    canUp = true;
}

void PegBehaviour::Terminate() {
    isInit = false;
    timer = 0;
    isUp_ = true;
    canUp = true;
}

void PegBehaviour::Update() {
    if (!isInit)
        return;
    timer += eng::Time::DeltaTime();
    if (timer < (isUp_ ? upFor : downFor))
        return;
    if (isUp_)
        SetIsUp(false);
    else if (canUp)
        SetIsUp(true);
    // Reset even when a rise was refused, so a covered peg waits another whole downFor: with
    // downFor 2, a try refused at 2 s is repeated at about 4 s.
    timer = 0;
}

void PegBehaviour::OnTriggerStay2D(eng::Collider2D& other) {
    // Contact matters only while the peg is down; each further stay callback renews the block on
    // rising.
    if (other.GetSceneObject().CompareTag("Platform") && !isUp_)
        PlatformOver();
}

void PegBehaviour::OnTriggerExit2D(eng::Collider2D& other) {
    if (other.GetSceneObject().CompareTag("Platform") && !isUp_)
        PlatformOut();
}

void PegBehaviour::PopUp() {
    const Control* control = ControlStatic::getInstance();
    if (audioSource && sceneName != "Level Editor" && control && !control->isMute &&
        control->canControl)
        audioSource->Play();
    for (const auto& c : cols) {
        if (!c)
            continue;
        c->SetIsTrigger(false);
        c->SetEnabled(true);
    }
}

void PegBehaviour::PopDown() {
    for (const auto& c : cols) {
        if (!c)
            continue;
        c->SetIsTrigger(true);
        c->SetEnabled(false);
    }
}

const eng::MessageTable& PegBehaviour::Messages() const {
    static constexpr eng::MessageTable::Entry entries[] = {
        eng::Message<&PegBehaviour::PopUp>("PopUp"),
        eng::Message<&PegBehaviour::PopDown>("PopDown"),
    };
    static constexpr eng::MessageTable table{entries};
    return table;
}

}  // namespace vindle::classic
