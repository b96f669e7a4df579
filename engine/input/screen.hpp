#pragma once
// Screen: the size of the surface touches are measured on, in pixels. Headless runs use a
// virtual screen (1080 x 1920, a phone held upright); a window backend sets its real size.

namespace eng {

namespace Screen {

inline constexpr int kDefaultWidth = 1080;
inline constexpr int kDefaultHeight = 1920;

int Width();
int Height();
/// Both must be positive; anything else is refused with an error and nothing changes.
void SetSize(int width, int height);
/// Back to the virtual 1080 x 1920.
void ResetSize();

}  // namespace Screen

}  // namespace eng
