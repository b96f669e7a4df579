/*
 * Keeps the screen size in two file-level integers that start at the virtual size and change only
 * through the setters.
 */
#include "engine/input/screen.hpp"

#include "engine/core/log.hpp"

namespace eng::Screen {

namespace {
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;
}  // namespace

int Width() {
    return g_width;
}

int Height() {
    return g_height;
}

void SetSize(int width, int height) {
    // Both sides are checked before either is stored, so a bad height cannot leave a new width
    // behind.
    if (width <= 0 || height <= 0) {
        Log::Error("Screen::SetSize({}, {}) refused: both sides must be positive", width, height);
        return;
    }
    g_width = width;
    g_height = height;
}

void ResetSize() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
}

}  // namespace eng::Screen
