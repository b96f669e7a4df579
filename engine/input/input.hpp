#pragma once
// Input: the frame's input as game code reads it, from the current InputSystem. Without one
// there are no touches, no keys and nothing is over the interface.

#include <span>

#include "engine/input/input_types.hpp"

namespace eng {

namespace Input {

int TouchCount();
/// Throws std::out_of_range outside [0, TouchCount()).
Touch GetTouch(int index);
std::span<const Touch> Touches();

bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
/// 0 left, 1 right, 2 middle; other buttons read false.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vec2 MousePosition();

/// Whether the finger is over an interface element, as the interface layer's predicate says;
/// false while none is set.
bool IsPointerOverUI(int fingerId);

}  // namespace Input

}  // namespace eng
