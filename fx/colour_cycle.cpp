/*
 * Cycles a sprite's colour through a list copied from the level manager's current scheme. OnEnable
 * fills the list and Update advances through it, so a scheme change shows only after the next
 * enable.
 */
#include "fx/colour_cycle.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/time.hpp"
#include "levels/level_manager.hpp"

namespace vindle {

void ColourCycle::OnEnable() {
    // Cleared before the checks, so a failed enable leaves an empty list, which Update takes as
    // nothing to do.
    colors.clear();
    colorIndex = 0;
    const LevelManager* levels = LevelManager::Instance();
    const int scheme = levels ? levels->currentColourScheme : -1;
    if (!levels || scheme < 0 || scheme >= static_cast<int>(levels->levelColourSchemes.size())) {
        eng::Log::Error("ColourCycle '{}': no current colour scheme to take colours from", Name());
        return;
    }
    colors = levels->levelColourSchemes[static_cast<std::size_t>(scheme)].holeColours;
    if (colors.empty()) {
        eng::Log::Error("ColourCycle '{}': colour scheme {} has no hole colours", Name(), scheme);
        return;
    }
    Show(0);
}

void ColourCycle::Update() {
    if (colors.empty())
        return;
    timer += eng::Time::DeltaTime();
    if (timer >= waitTime) {
        // Three colours run 0, 1, 2, 0; a long frame still advances by one step, since the timer
        // restarts from zero.
        colorIndex = colorIndex + 1 >= static_cast<int>(colors.size()) ? 0 : colorIndex + 1;
        Show(colorIndex);
        timer = 0;
    }
}

void ColourCycle::Show(int index) {
    if (eng::SpriteRenderer* renderer = thisRenderer.Get())
        renderer->color = colors[static_cast<std::size_t>(index)];
}

}  // namespace vindle
