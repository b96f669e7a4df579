#pragma once
// SaveNotice: a line on the screen while the player's progress cannot be written (a full disk,
// a read-only data folder). What was won stays in memory and is written at the next save point
// or at quit; the line goes once a save goes through, so freeing space before quitting keeps
// the win.

#include "engine/render/camera.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace vindle {

class SaveNotice final : public eng::Component {
public:
    static constexpr const char* kText =
        "Your progress could not be saved.\nIt is kept and saved again at the next win and at "
        "quit.";

    eng::Ref<eng::TextRenderer> noticeText;

    /// The notice's text under `follow` (the camera rig), near the bottom of `camera`'s view,
    /// hidden until a save fails.
    static SaveNotice& Create(eng::Camera& camera, eng::Transform& follow);

    bool Shown() const { return shown_; }
    void LateUpdate() override;

private:
    bool shown_ = false;
};

}  // namespace vindle
