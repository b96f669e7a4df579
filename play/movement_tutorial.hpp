#pragma once
// MovementTutorial: the hint of the very first level, two hands and a text that fade in when
// the level starts and fade out at the first tap. A level quit hides it at once.

#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "play/tap_sides.hpp"

namespace vindle {

class MovementTutorial final : public eng::Component {
public:
    static constexpr float kFadeSeconds = 0.15f;

    eng::Ref<eng::TextRenderer> tutorialText;
    std::vector<eng::Ref<eng::SpriteRenderer>> hands;
    eng::Ref<eng::SceneObject> handsParent;
    bool isFinished = false;

    /// Shows the hint from transparent and fades it in ("FadeInSequence"). Its object must be
    /// active.
    void StartTutorial();
    /// The first tap fades it out ("FadeOutSequence"); later taps do nothing.
    void FinishTutorial(TapSides tappedSide);
    void ClearTutorial();

protected:
    /// Joins the input manager's taps and the hub's level quit; leaves them when disabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetColour(float value);
    bool TextColourIs(float value) const;
    void Hide();
    eng::Routine FadeInSequence();
    eng::Routine FadeOutSequence();
};

}  // namespace vindle
