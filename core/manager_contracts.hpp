#pragma once
// The managers that folders below them in the layer order call. Each interface holds exactly the
// calls made from below; the manager implements it and binds its contract when it wakes, so
// Contract<I>::Get() answers as the manager's own Instance() would: none before one woke, none
// the moment its object is destroyed, the first of two duplicates otherwise.

#include "core/level_data.hpp"
#include "core/menu_state.hpp"
#include "engine/render/texture.hpp"
#include "engine/routine/routine.hpp"

namespace eng {
class Image;
class Transform;
}  // namespace eng

namespace vindle {

class Level;
class ILevelTarget;
class TransitionButton;

template <class I>
class Contract {
public:
    /// The bound manager, or none.
    static I* Get() { return find_ ? find_() : nullptr; }
    /// Called by T when it wakes: the contract reads T's singleton registration from then on.
    template <class T>
    static void Bind() {
        find_ = []() -> I* { return T::Instance(); };
    }

private:
    static inline I* (*find_)() = nullptr;
};

/// The level flow, as the ball, the board, the camera and the player read it (LevelManager).
class ILevelFlow {
public:
    virtual ~ILevelFlow() = default;
    virtual bool LevelLoaded() const = 0;
    virtual bool LevelReady() const = 0;
    virtual void SetLevelReady(bool ready) = 0;
    virtual float MaxPosition() const = 0;
    virtual Level* CurrentLevel() const = 0;
    virtual void ClearLevel(bool destroy) = 0;
    virtual bool InEditor() const = 0;
    /// One more death in this attempt's counters.
    virtual void CountDeath() = 0;
    /// What the camera reads of a level handed over by the hub's events.
    virtual LevelType ScreenTypeOf(const Level& level) const = 0;
    virtual const ILevelTarget* TargetOf(const Level& level) const = 0;
};

/// The highest checkpoint reached (CheckPointManager).
class ICheckPoints {
public:
    virtual ~ICheckPoints() = default;
    virtual bool CheckPointExists() const = 0;
    virtual eng::Transform* GetCurrentCheckPoint() const = 0;
};

/// The menus play and the level flow drive around an attempt (MenuManager).
class IGameMenus {
public:
    virtual ~IGameMenus() = default;
    virtual void DisableMenu(MenuState menuState) = 0;
    virtual void EnableMenuInteraction(MenuState menuState) = 0;
    virtual void DisableMenuInteraction(MenuState menuState) = 0;
    virtual void HideMenu(MenuState menuState) = 0;
    virtual void SetTransitionButton(TransitionButton* button) = 0;
    virtual eng::Routine CircleWipeIn() = 0;
    virtual eng::Routine TransitionIn() = 0;

    /// The play screen's interface takes touches, or not; nothing without a menu manager.
    static void SetGameMenuInteraction(bool enabled) {
        IGameMenus* menus = Contract<IGameMenus>::Get();
        if (!menus)
            return;
        if (enabled)
            menus->EnableMenuInteraction(MenuState::Game);
        else
            menus->DisableMenuInteraction(MenuState::Game);
    }
};

/// The in-level booster bar (BoosterController).
class IBoosterBar {
public:
    virtual ~IBoosterBar() = default;
    virtual eng::Routine InitialiseBoosterContainers() = 0;
    virtual void ResetBoosterController() = 0;
};

/// The results screen (LevelComplete).
class IResults {
public:
    virtual ~IResults() = default;
    virtual void OnLevelComplete() = 0;
    virtual void StopGetPlayerPositionCoroutine() = 0;
};

/// The attempt's coin counter (CoinHUD).
class ICoinCounter {
public:
    virtual ~ICoinCounter() = default;
    virtual void ResetCoinHUD() = 0;
};

/// The in-level pause (Pause), as play and the level flow read it.
class IPause {
public:
    virtual ~IPause() = default;
    /// The pause menu or the resume countdown is up.
    virtual bool IsPaused() const = 0;
    /// The pause button's image, which each level's colour scheme tints; none without one.
    virtual eng::Image* PauseButtonImage() const = 0;
};

/// The scrolling background behind the stage (BackgroundScroll).
class IBackground {
public:
    virtual ~IBackground() = default;
    virtual void SetBackgroundTexture(eng::TextureRef texture) = 0;
};

}  // namespace vindle
