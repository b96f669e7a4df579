#pragma once
// Pause: the in-level pause. The pause button (or Escape) stops game time and shows the pause
// menu; pressing it again counts 3-2-1 in real time before play goes on. Restart and quit leave
// the level behind a menu transition. Losing focus during play stops time without the menu;
// regaining it counts down.

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "core/transition_button.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"

namespace vindle {

class Pause final : public Singleton<Pause>, public IPause {
public:
    static constexpr int kCountdownFrom = 3;
    static constexpr float kCountdownStepSeconds = 0.5f;

    /// Set while the pause menu or the resume countdown is up.
    bool isPaused = false;
    eng::Ref<eng::Text> countdownText;
    /// The pause menu; its object is switched on and off.
    eng::Ref<eng::CanvasGroup> pauseCanvas;
    /// The pause button on the play screen, tinted by each level's colour scheme.
    eng::Ref<eng::Image> pauseButtonImage;
    /// One step of the countdown; passes while game time stands still.
    const eng::WaitForSecondsRealtime countdownWait{kCountdownStepSeconds};

    /// The pause button: pauses, or when paused starts the countdown. Nothing during a
    /// transition (the countdown holds one).
    void PauseGame();
    /// The pause menu's buttons: leave the level for a new attempt or for Home.
    void OnRestartLevel(TransitionButton* transitionButton);
    void OnQuitLevel(TransitionButton* transitionButton);
    /// A level is in play, unpaused, with no transition running.
    bool isAppPausable() const;
    eng::Routine CountdownSequence();
    /// Back to not paused at once, whatever the state: time runs, the loop is heard, the menu
    /// and the countdown are gone. For leaving play from outside (a change of player).
    void ResetPause();

    bool IsPaused() const override { return isPaused; }
    eng::Image* PauseButtonImage() const override { return pauseButtonImage.Get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void LeaveLevel(MenuState next, TransitionButton* transitionButton);
    void StartCountdown();
    void ShowCount(int count);
};

}  // namespace vindle
