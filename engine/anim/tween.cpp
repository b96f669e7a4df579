/*
 * Turns requests such as moving a transform or fading a colour into a TweenerSetup and hands it to
 * detail::StartTweener. Each setup carries a getter that writes the present value as up to four
 * floats, a setter that takes them back, the duration and, where there is one, the handle of the
 * object driven. No value is read here: the getter first runs when the tween starts, not when it
 * is made. Transform shortcuts go through Vector, Axis or Shake, and the kind they set decides how
 * the system treats the numbers.
 */
#include "engine/anim/tween.hpp"

#include <cmath>

#include "engine/anim/tween_system.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

namespace {

using detail::Pack;
using detail::TweenerKind;
using detail::TweenerSetup;

Vec3 ToVec3(const float* in) {
    return {in[0], in[1], in[2]};
}

float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The lambdas added to this setup keep a raw Transform pointer. The handle set here covers for
// that: the system tests it before each step, so a destroyed transform ends the tween before the
// pointer is used.
TweenerSetup On(Transform& transform, float duration, TweenerKind kind = TweenerKind::Value) {
    TweenerSetup setup;
    setup.duration = duration;
    setup.kind = kind;
    setup.target = transform.Handle();
    return setup;
}

using Getter = Vec3 (Transform::*)() const;
using Setter = void (Transform::*)(Vec3);

Tween Vector(Transform& transform, Getter get, Setter set, Vec3 to, float duration,
             TweenerKind kind = TweenerKind::Value) {
    TweenerSetup setup = On(transform, duration, kind);
    Transform* t = &transform;
    setup.get = [t, get](float* out) { Pack(out, (t->*get)()); };
    setup.set = [t, set](const float* in) { (t->*set)(ToVec3(in)); };
    setup.count = 3;
    Pack(setup.end, to);
    return detail::StartTweener(std::move(setup));
}

// One axis of a vector: the other two are read back at every step, so whatever else moves them
// is kept.
Tween Axis(Transform& transform, Getter get, Setter set, int axis, float to, float duration) {
    TweenerSetup setup = On(transform, duration);
    Transform* t = &transform;
    // Only the chosen axis is reported, so start, change and end are single numbers: x from 2 to 5
    // has start 2 and change 3, whatever y and z are.
    setup.get = [t, get, axis](float* out) {
        Vec3 v = (t->*get)();
        out[0] = AxisOf(v, axis);
    };
    // Where a member function pointer takes 16 bytes and an object pointer 8, these captures fill
    // the 48 bytes an InplaceFunction holds by default. Another captured pointer would not
    // compile.
    setup.set = [t, get, set, axis](const float* in) {
        Vec3 v = (t->*get)();
        AxisOf(v, axis) = in[0];
        (t->*set)(v);
    };
    setup.count = 1;
    setup.end[0] = to;
    return detail::StartTweener(std::move(setup));
}

// Leaves `end` at zero, because a shake has no destination: the system adds offsets to the start
// value that `get` reads. Any kind other than ShakePosition is set up as a rotation.
Tween Shake(Transform& transform, TweenerKind kind, float duration, float sx, float sy, int vibrato,
            float randomness, bool fadeOut) {
    TweenerSetup setup = On(transform, duration, kind);
    Transform* t = &transform;
    if (kind == TweenerKind::ShakePosition) {
        setup.get = [t](float* out) { Pack(out, t->LocalPosition()); };
        setup.set = [t](const float* in) { t->SetLocalPosition(ToVec3(in)); };
        setup.count = 3;
    } else {
        // The whole quaternion is kept as the start, so each step turns from the original rotation
        // and not from the last shaken one.
        setup.get = [t](float* out) {
            const Quat q = t->LocalRotation();
            out[0] = q.x;
            out[1] = q.y;
            out[2] = q.z;
            out[3] = q.w;
        };
        setup.set = [t](const float* in) { t->SetLocalRotation({in[0], in[1], in[2], in[3]}); };
        setup.count = 4;
    }
    // An infinite or NaN strength would reach the transform through the offsets, so it counts as
    // no shake on that axis.
    setup.strength[0] = std::isfinite(sx) ? sx : 0;
    setup.strength[1] = std::isfinite(sy) ? sy : 0;
    setup.vibrato = vibrato;
    setup.randomness = randomness;
    setup.fadeOut = fadeOut;
    return detail::StartTweener(std::move(setup));
}

}  // namespace

Tween DOMove(Transform& transform, Vec3 to, float duration) {
    return Vector(transform, &Transform::Position, &Transform::SetPosition, to, duration);
}

Tween DOLocalMove(Transform& transform, Vec3 to, float duration) {
    return Vector(transform, &Transform::LocalPosition, &Transform::SetLocalPosition, to, duration);
}

Tween DOMoveX(Transform& transform, float to, float duration) {
    return Axis(transform, &Transform::Position, &Transform::SetPosition, 0, to, duration);
}

Tween DOMoveY(Transform& transform, float to, float duration) {
    return Axis(transform, &Transform::Position, &Transform::SetPosition, 1, to, duration);
}

Tween DOLocalMoveX(Transform& transform, float to, float duration) {
    return Axis(transform, &Transform::LocalPosition, &Transform::SetLocalPosition, 0, to,
                duration);
}

Tween DOLocalMoveY(Transform& transform, float to, float duration) {
    return Axis(transform, &Transform::LocalPosition, &Transform::SetLocalPosition, 1, to,
                duration);
}

Tween DOLocalMoveZ(Transform& transform, float to, float duration) {
    return Axis(transform, &Transform::LocalPosition, &Transform::SetLocalPosition, 2, to,
                duration);
}

Tween DORotate(Transform& transform, Vec3 to, float duration) {
    return Vector(transform, &Transform::EulerAngles, &Transform::SetEulerAngles, to, duration,
                  TweenerKind::Angles);
}

Tween DOLocalRotate(Transform& transform, Vec3 to, float duration) {
    return Vector(transform, &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles, to,
                  duration, TweenerKind::Angles);
}

Tween DOScale(Transform& transform, float to, float duration) {
    return DOScale(transform, Vec3{to, to, to}, duration);
}

Tween DOScale(Transform& transform, Vec3 to, float duration) {
    return Vector(transform, &Transform::LocalScale, &Transform::SetLocalScale, to, duration);
}

Tween DOColor(IColorTarget& target, Color to, float duration) {
    TweenerSetup setup;
    IColorTarget* c = &target;
    setup.get = [c](float* out) { Pack(out, c->GetColor()); };
    setup.set = [c](const float* in) { c->SetColor({in[0], in[1], in[2], in[3]}); };
    setup.count = 4;
    Pack(setup.end, to);
    setup.duration = duration;
    // A colour target need not be an engine object, so the cast finds out at run time. When it
    // fails the handle stays null, which the system reads as having no target to watch.
    if (const auto* object = dynamic_cast<const Object*>(&target))
        setup.target = object->Handle();
    return detail::StartTweener(std::move(setup));
}

Tween DOShakePosition(Transform& transform, float duration, float strength, int vibrato,
                      float randomness, bool fadeOut) {
    return Shake(transform, TweenerKind::ShakePosition, duration, strength, strength, vibrato,
                 randomness, fadeOut);
}

// The z of `strength` is dropped, as the shake stays in the x-y plane.
Tween DOShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato,
                      float randomness, bool fadeOut) {
    return Shake(transform, TweenerKind::ShakePosition, duration, strength.x, strength.y, vibrato,
                 randomness, fadeOut);
}

Tween DOShakeRotation(Transform& transform, float duration, float strength, int vibrato,
                      float randomness, bool fadeOut) {
    return Shake(transform, TweenerKind::ShakeRotation, duration, strength, strength, vibrato,
                 randomness, fadeOut);
}

// Looks for a system without creating one: if the engine has none, no tween can be tied to the
// target and the answer is 0.
int KillTweensOf(const Object& target, bool complete) {
    TweenSystem* system = TweenSystem::Current();
    return system ? system->KillTweensOf(target, complete) : 0;
}

}  // namespace eng
