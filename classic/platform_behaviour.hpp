#pragma once
// PlatformBehaviour: the classic bar, a middle body welded to two end bodies 5.55 either side.
// Stopped, all three are kinematic and frozen; driven, they are dynamic with the bar body held
// in x, and each fixed step pushes the held end up along the bar's normal while the far end is
// pinned in height, unless a raised peg touches the bar (then the bar may pivot on it).

#include <vector>

#include "engine/physics/collider_2d.hpp"
#include "engine/physics/fixed_joint_2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle::classic {

class PlatformBehaviour final : public eng::Component {
public:
    static constexpr float kEndOffset = 5.55f;

    /// Degrees either way.
    float maxAngle = 30;
    eng::Ref<eng::Rigidbody2D> barBody;
    eng::Ref<eng::Rigidbody2D> leftBody;
    eng::Ref<eng::Rigidbody2D> rightBody;
    eng::Ref<eng::FixedJoint2D> fixedJointLeft;
    eng::Ref<eng::FixedJoint2D> fixedJointRight;
    /// Root objects of raised pegs touching the bar; a peg gone or down is dropped at the next
    /// push.
    std::vector<eng::Ref<eng::SceneObject>> gos;
    bool isMove = false;

    /// Dynamic, free, the bar body alone held in x.
    void MoveBegin();
    /// Kinematic and frozen.
    void MoveEnd();
    void FixedMoveLeft(float force);
    void FixedMoveRight(float force);

protected:
    void Awake() override;
    void OnCollisionEnter2D(const eng::Collision2D& collision) override;
    void OnCollisionExit2D(const eng::Collision2D& collision) override;

private:
    void DropLoweredPegs();
    void Push(eng::Rigidbody2D& end, eng::Rigidbody2D* far, float force);
};

}  // namespace vindle::classic
