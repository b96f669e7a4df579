#pragma once
// ColourCycle: steps a sprite renderer through the current colour scheme's hole colours, one
// colour every waitTime seconds of game time, back to the first after the last. Enabling it
// takes the scheme's colours afresh and starts again from the first.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class ColourCycle final : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> thisRenderer;
    /// The scheme's holeColours, taken when enabled; none (no level manager, no scheme, an empty
    /// list) is logged and leaves the renderer as it is.
    std::vector<eng::Color> colors;
    float timer = 0;
    float waitTime = 1;
    int colorIndex = 0;

    void OnEnable() override;

protected:
    void Update() override;

private:
    void Show(int index);
};

}  // namespace vindle
