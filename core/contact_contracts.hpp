#pragma once
// The contracts through which the ball, its collect radius, the board, the level build and the
// editor's writer reach level objects. Found on a collider's object (or its parents) with
// GetComponent / GetComponentInParent, so each is a plain polymorphic interface.

#include "core/vindle_utils.hpp"

namespace eng {
class Transform;
}

namespace vindle {

class Ball;
class Platform;

/// The ball's own trigger contacts, while the ball is interactable: enter, then stay once per
/// physics step, then exit.
class IBallInteractable {
public:
    virtual ~IBallInteractable() = default;
    virtual void OnBallEnter(Ball& ball) = 0;
    virtual void OnBallStay(Ball& ball) = 0;
    virtual void OnBallExit(Ball& ball) = 0;
};

/// The ball's solid collisions. There is no exit.
class IBallCollidable {
public:
    virtual ~IBallCollidable() = default;
    virtual void OnBallCollisionEnter(Ball& ball) = 0;
    /// True: the ball drops every control override it holds before OnBallCollisionEnter.
    virtual bool ClearOverridesOnCollision() const = 0;
};

/// Things the ball's collect radius picks up (coins, keys).
class IBallOverlappable {
public:
    virtual ~IBallOverlappable() = default;
    virtual bool CanOverlap() const = 0;
    virtual void OnBallOverlap(Ball& ball) = 0;
};

/// The board's trigger contacts, while the level is ready.
class IPlatformInteractable {
public:
    virtual ~IPlatformInteractable() = default;
    virtual void OnPlatformEnter(Platform& platform) = 0;
    virtual void OnPlatformStay(Platform& platform) = 0;
    virtual void OnPlatformExit(Platform& platform) = 0;
};

/// Parameters that are not plain stored fields; the writer calls it after the stored fields.
class ICustomParameterWriter {
public:
    virtual ~ICustomParameterWriter() = default;
    virtual void WriteCustomParameter(ParameterTable& table) const = 0;
};

/// An object spanning two movable ends; level data may put behaviours on either end.
class IPairedLevelObjects {
public:
    virtual ~IPairedLevelObjects() = default;
    virtual eng::Transform& FirstObject() const = 0;
    virtual eng::Transform& SecondObject() const = 0;
};

/// An object that can win the level (a target hole, a locked target).
class ILevelTarget {
public:
    virtual ~ILevelTarget() = default;
    virtual bool IsLevelTarget() const = 0;
    virtual eng::Transform& TargetTransform() const = 0;
};

}  // namespace vindle
