#pragma once
// Where the input manager reads taps, holds and the single touch of a drag from.
//
// TouchInputSource reads the engine's touch list once per frame (Update). A touch whose x is
// at or right of the screen's middle counts as Right; when several touches began or are held
// in one frame, the last in the platform's order decides.

#include "engine/core/math.hpp"
#include "engine/input/input_types.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class InputSource {
public:
    virtual ~InputSource() = default;

    virtual bool DidTapLeft() = 0;
    virtual bool DidTapRight() = 0;
    virtual bool DidTapRelease() = 0;
    virtual bool IsTouchDown() = 0;
    virtual bool IsTouchUp() = 0;
    virtual bool IsTouching() = 0;
    /// Screen pixels.
    virtual eng::Vec2 GetCurrentPosition() { return {}; }
    virtual void Update() {}
    virtual bool IsHoldingSide(TapSides /*side*/) { return false; }
};

/// What the input manager holds before it wakes: every query throws std::logic_error.
class NullInputSource final : public InputSource {
public:
    bool DidTapLeft() override;
    bool DidTapRight() override;
    bool DidTapRelease() override;
    bool IsTouchDown() override;
    bool IsTouchUp() override;
    bool IsTouching() override;
};

class TouchInputSource final : public InputSource {
public:
    /// The threshold is half the screen's width now; it does not follow later size changes.
    TouchInputSource();
    explicit TouchInputSource(float threshold) : screenThreshold(threshold) {}

    float screenThreshold = 0;
    /// Touches seen by the last Update.
    int counter = 0;
    /// The last touch seen in its began phase.
    eng::Touch touch;
    TapSides holdingTapSide = TapSides::Null;
    TapSides currentTapside = TapSides::Null;

    bool DidTapLeft() override { return currentTapside == TapSides::Left; }
    bool DidTapRight() override { return currentTapside == TapSides::Right; }
    /// True exactly while no finger touches the screen (the stored touch is never an ended one).
    bool DidTapRelease() override;

    // The single-touch queries: with two or more fingers they are false and the position is
    // (0, 0); with none they throw std::logic_error (the manager never asks then).
    bool IsTouchDown() override;
    /// Ended, or cancelled: a cancelled finger must end its drag too, or the next drag's moves
    /// would arrive without a begin.
    bool IsTouchUp() override;
    /// Moved or stationary.
    bool IsTouching() override;
    eng::Vec2 GetCurrentPosition() override;

    void Update() override;
    bool IsHoldingSide(TapSides side) override { return side == holdingTapSide; }

private:
    TapSides SideOf(const eng::Touch& t) const {
        return t.position.x < screenThreshold ? TapSides::Left : TapSides::Right;
    }
    const eng::Touch* SingleTouch() const;
};

/// Told about the single touch that drags: begin on its began frame, then each moved or
/// stationary frame, end on its ended (or cancelled) frame. Positions in screen pixels.
class IDragListener {
public:
    virtual ~IDragListener() = default;
    virtual void OnBeginDrag(eng::Vec2 position) = 0;
    virtual void OnDrag(eng::Vec2 position) = 0;
    virtual void OnEndDrag(eng::Vec2 position) = 0;
};

}  // namespace vindle
