#pragma once
// RenderBackend: what turns a frame's draw list into pixels. The render system hands every
// frame's list to Draw, then runs the captures asked for, then Present shows the frame.
// Without a backend the render system runs headless: it builds and keeps the list only.

#include <string>

#include "engine/render/draw_list.hpp"

namespace eng {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    /// Height of the output in pixels, or 0 when it draws nothing (then the screen's is used).
    virtual int OutputHeight() const { return 0; }
    virtual void Draw(const DrawList& list) = 0;
    /// Writes the frame just drawn to a PNG file, `scale` times its size in each direction.
    /// False (and an error line) when it cannot.
    virtual bool CapturePng(const std::string& path, int scale) = 0;
    virtual void Present() {}
};

}  // namespace eng
