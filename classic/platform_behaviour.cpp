/*
 * Tilts a three-body bar by force rather than by setting its angle. MoveBegin frees the bodies;
 * FixedMoveLeft or FixedMoveRight then prunes the peg list, checks the tilt limit and hands over
 * to Push, and MoveEnd freezes everything again, also once the limit is passed. Collision
 * callbacks fill gos with the roots of touched obstacles, and Push reads that list to choose how
 * the far end is held.
 */
#include "classic/platform_behaviour.hpp"

#include <algorithm>
#include <cmath>

#include "classic/peg_behaviour.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"

namespace vindle::classic {

namespace {

using Constraints = eng::RigidbodyConstraints2D;

eng::SceneObject& RootOf(eng::SceneObject& object) {
    eng::Transform* t = &object.GetTransform();
    while (t->Parent())
        t = t->Parent();
    return t->GetSceneObject();
}

}  // namespace

void PlatformBehaviour::Awake() {
    gos.clear();
    eng::SceneObject& self = GetSceneObject();
    if (leftBody) {
        auto& left = self.AddComponent<eng::FixedJoint2D>();
        left.SetConnectedBody(leftBody.Get());
        // The sign is opposite to the side: +5.55 points from the left end back to the middle, as
        // -5.55 does for the right end.
        left.SetConnectedAnchor({kEndOffset, 0});
        fixedJointLeft = &left;
    }
    if (rightBody) {
        auto& right = self.AddComponent<eng::FixedJoint2D>();
        right.SetConnectedBody(rightBody.Get());
        right.SetConnectedAnchor({-kEndOffset, 0});
        fixedJointRight = &right;
    }
    barBody = self.GetComponent<eng::Rigidbody2D>();
}

void PlatformBehaviour::MoveBegin() {
    for (const auto& body : {barBody, leftBody, rightBody}) {
        if (!body)
            continue;
        body->SetBodyType(eng::RigidbodyType2D::Dynamic);
        body->SetConstraints(Constraints::None);
    }
    // Has to follow the loop, which clears the constraints of all three bodies.
    if (barBody)
        barBody->SetConstraints(Constraints::FreezePositionX);
    isMove = true;
}

void PlatformBehaviour::MoveEnd() {
    for (const auto& body : {barBody, leftBody, rightBody}) {
        if (!body)
            continue;
        body->SetBodyType(eng::RigidbodyType2D::Kinematic);
        // Frozen kinematic bodies lose their velocity: the bar stands where it is.
        body->SetConstraints(Constraints::FreezeAll);
    }
    isMove = false;
}

void PlatformBehaviour::DropLoweredPegs() {
    // Walks backwards so that an erase shifts only entries already checked. Obstacles whose root
    // has no PegBehaviour are dropped here too.
    for (std::size_t i = gos.size(); i-- > 0;) {
        eng::SceneObject* object = gos[i].Get();
        const PegBehaviour* pegOf = object ? object->GetComponent<PegBehaviour>() : nullptr;
        if (!pegOf || !pegOf->isUp())
            gos.erase(gos.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PlatformBehaviour::Push(eng::Rigidbody2D& end, eng::Rigidbody2D* far, float force) {
    // Only the far end's constraints are set here. An end pinned by an earlier push stays pinned
    // until MoveBegin clears it, so call that before changing sides.
    if (far)
        far->SetConstraints(gos.empty() ? Constraints::FreezePositionY : Constraints::None);
    // The bar's normal is (-sin z, cos z): level gives (0, 1), a tilt of 30 degrees about (-0.5,
    // 0.87).
    const float r = GetTransform().EulerAngles().z * eng::kDeg2Rad;
    eng::Vec2 up{std::sin(-r), std::cos(-r)};
    const float length = std::sqrt(up.x * up.x + up.y * up.y);
    up = length > eng::kNormaliseEpsilon ? up / length : eng::Vec2{};
    end.AddForce(up * (force * eng::Time::FixedDeltaTime()), eng::ForceMode2D::Force);
}

void PlatformBehaviour::FixedMoveLeft(float force) {
    DropLoweredPegs();
    if (!leftBody)
        return;
    // Raising the left end turns the bar toward negative angles, so only that limit is tested:
    // with maxAngle 30, -31 stops the bar, while +31 is still pushed back.
    if (leftBody->Rotation() < -maxAngle) {
        MoveEnd();
        return;
    }
    Push(*leftBody, rightBody.Get(), force);
}

void PlatformBehaviour::FixedMoveRight(float force) {
    DropLoweredPegs();
    if (!rightBody)
        return;
    if (rightBody->Rotation() > maxAngle) {
        MoveEnd();
        return;
    }
    Push(*rightBody, leftBody.Get(), force);
}

void PlatformBehaviour::OnCollisionEnter2D(const eng::Collision2D& collision) {
    if (!collision.collider || !collision.collider->GetSceneObject().CompareTag("Obstacle"))
        return;
    eng::SceneObject& root = RootOf(collision.collider->GetSceneObject());
    const eng::Ref<eng::SceneObject> entry(&root);
    // A peg with several colliders is entered once, by its root.
    if (std::find(gos.begin(), gos.end(), entry) == gos.end())
        gos.push_back(entry);
}

void PlatformBehaviour::OnCollisionExit2D(const eng::Collision2D& collision) {
    if (!collision.collider || !collision.collider->GetSceneObject().CompareTag("Obstacle"))
        return;
    const eng::Ref<eng::SceneObject> entry(&RootOf(collision.collider->GetSceneObject()));
    gos.erase(std::remove(gos.begin(), gos.end(), entry), gos.end());
}

}  // namespace vindle::classic
