#pragma once
// The vocabulary of input: touches with phases, keys, mouse buttons, and the raw events an
// InputSource reports, which InputSystem turns into each frame's state.
//
// Positions are screen pixels with the origin at the bottom-left corner and y going up.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/math.hpp"

namespace eng {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    /// Movement since the touch's previous frame; zero on the frame it began.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// The keys the game and its developer tools read.
// clang-format off
enum class KeyCode : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count,
};
// clang-format on

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
inline constexpr int kMouseButtonCount = 3;  // 0 left, 1 right, 2 middle

/// "Space", "C", "RightArrow"...; case-insensitive. None for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

enum class InputEventType : std::uint8_t {
    FingerDown,
    FingerMove,
    FingerUp,
    FingerCancel,
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
};

/// One thing that happened since the last poll, in the order it happened.
struct InputEvent {
    InputEventType type = InputEventType::FingerDown;
    /// Finger id, KeyCode or mouse button, by type.
    int code = 0;
    Vec2 position;
    /// False for an up or cancel that keeps the last known position.
    bool hasPosition = true;

    static InputEvent FingerDown(int finger, Vec2 p) {
        return {InputEventType::FingerDown, finger, p};
    }
    static InputEvent FingerMove(int finger, Vec2 p) {
        return {InputEventType::FingerMove, finger, p};
    }
    static InputEvent FingerUp(int finger, Vec2 p) { return {InputEventType::FingerUp, finger, p}; }
    static InputEvent FingerUp(int finger) { return {InputEventType::FingerUp, finger, {}, false}; }
    static InputEvent FingerCancel(int finger) {
        return {InputEventType::FingerCancel, finger, {}, false};
    }
    static InputEvent KeyDown(KeyCode key) {
        return {InputEventType::KeyDown, static_cast<int>(key), {}, false};
    }
    static InputEvent KeyUp(KeyCode key) {
        return {InputEventType::KeyUp, static_cast<int>(key), {}, false};
    }
    static InputEvent MouseDown(int button, Vec2 p) {
        return {InputEventType::MouseDown, button, p};
    }
    static InputEvent MouseUp(int button, Vec2 p) { return {InputEventType::MouseUp, button, p}; }
    static InputEvent MouseMove(Vec2 p) { return {InputEventType::MouseMove, 0, p}; }

    bool IsFinger() const { return type <= InputEventType::FingerCancel; }
};

}  // namespace eng
