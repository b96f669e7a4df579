#pragma once
// ManagerBase<T>: a singleton manager that follows the game mode. It joins the hub's
// OnGameModeChanged when it starts and never leaves (managers live as long as scene "Game");
// each manager's handler drops its mode-dependent listeners and adds them again only for its
// own mode, so it never holds one twice however often the mode is set.

#include "core/core_game_controller.hpp"
#include "core/game_mode.hpp"
#include "core/singleton.hpp"

namespace vindle {

template <class T>
class ManagerBase : public Singleton<T> {
public:
    virtual void OnGameModeChanged(GameMode gameMode) = 0;

protected:
    /// Derived start hooks call this first.
    void Start() override {
        CoreGameController::OnGameModeChanged.Add(this, &ManagerBase::OnGameModeChanged);
    }
};

}  // namespace vindle
