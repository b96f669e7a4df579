#pragma once
// Highlights on interface elements:
//   UIShimmer        a highlight swept across its element once, on demand, after a delay
//   UIFlash          a text flashing white and back a given number of times, 0.15 s apart
//   LoadingSequence  a row of images lit one after another, swapTime seconds each
// All run on game time. Disabling one (or hiding its object) stops it without leaving anything
// running: the sweep's tween is killed and its highlight hidden, a flash ends on its default
// colour.

#include <string_view>
#include <vector>

#include "engine/anim/color_target.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/graphic.hpp"

namespace vindle {

class UIShimmer final : public eng::Component {
public:
    /// Where the highlight starts and ends, local x, and how long the sweep takes.
    static constexpr float kFromX = -1300;
    static constexpr float kToX = 1300;
    static constexpr float kSweepSeconds = 0.4f;
    static constexpr std::string_view kRoutineName = "ShimmmerSequence";

    /// The moving highlight; hidden between sweeps.
    eng::Ref<eng::Transform> thisTransform;

    /// Waits `delay` seconds, then sweeps the highlight across once with the default ease. A
    /// sweep asked for while one waits or runs replaces it.
    void StartShimmer(float delay);

    void OnEnable() override;
    void OnDisable() override;

private:
    eng::Routine ShimmmerSequence(float delay);
    void Stop();

    void Hide() const;

    eng::Tween sweep_;
};

class UIFlash final : public eng::Component {
public:
    static constexpr std::string_view kRoutineName = "FlashTextSequence";
    static constexpr float kFlashSeconds = 0.15f;

    /// A text (an interface text or a text renderer): any colour target.
    eng::Ref<eng::Component> thisText;
    eng::Color defaultColour = eng::Color::White();
    int flashCount = 0;

    /// `amount` colour changes kFlashSeconds apart, white first, ending on the default colour;
    /// a flash under way starts over.
    void StartFlash(int amount);
    /// Stops a flash and gives the text its default colour.
    void ResetFlash();

    void OnDisable() override;

private:
    eng::Routine FlashTextSequence();
    eng::IColorTarget* Target() const;
    void Show(eng::Color colour) const;
};

class LoadingSequence final : public eng::Component {
public:
    std::vector<eng::Ref<eng::Image>> loadingImages;
    eng::Color enabledColour = eng::Color::White();
    eng::Color disabledColour{1, 1, 1, 0.3f};
    float timer = 0;
    int curImage = 0;
    float swapTime = 0.2f;

protected:
    void Update() override;
};

}  // namespace vindle
