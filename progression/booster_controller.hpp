#pragma once
// BoosterController: the in-level booster bar. Before each arcade attempt from the booster
// introduction level on, the bar slides in and control stays off until the player closes it;
// below that level it only waits for the ball to appear and hands control to the player.
//
// So far only that first path is built: from the introduction level on the bar hands control
// over the same way, so play never waits for a bar that cannot open.

#include <memory>

#include "core/game_mode.hpp"
#include "core/manager_base.hpp"
#include "core/manager_contracts.hpp"
#include "engine/routine/routine.hpp"
#include "play/camera_target.hpp"

namespace vindle {

class BoosterController final : public ManagerBase<BoosterController>, public IBoosterBar {
public:
    static constexpr int MAX_NUMBER_OF_BOOSTERS = 3;

    /// The bar reacts to touches.
    bool isInteractable = false;
    /// The camera target while a booster is dragged towards a hole; made once boosters can be
    /// used.
    std::shared_ptr<CameraTarget> BoosterCameraTarget;

    /// Opens the bar or hands control to the player; the level start and the reset after a
    /// death wait for it.
    eng::Routine InitialiseBoosterContainers() override;
    /// The bar put away when play is left.
    void ResetBoosterController() override;

    void OnGameModeChanged(GameMode gameMode) override;

protected:
    void Awake() override;

private:
    eng::Routine HandControlToPlayer();
};

}  // namespace vindle
