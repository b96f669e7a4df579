#pragma once
// Settings: the settings page's switches for sound effects, music, haptics and reminders, bound
// to the saved settings record. The switches mirror the record after every load and save and
// after every press; a press changes the live record and saves it at once, without waiting.
// The developer switches exist only in a developer build (VINDLE_DEVELOPER_TOOLS).

#include <memory>

#include "core/singleton.hpp"
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "persistence/save_data_listener.hpp"
#include "persistence/vindle_settings_data.hpp"

namespace vindle {

/// One switch: a button, its knob and its image.
class SettingsButton final : public eng::Component {
public:
    eng::Ref<eng::Button> button;
    eng::Ref<eng::RectTransform> buttonSwitch;
    eng::Ref<eng::Image> buttonImage;
    eng::Ref<eng::Text> label;
};

class Settings final : public Singleton<Settings>,
                       public tallow::ISaveDataListener<VindleSettingsData> {
public:
    /// The device preference that says the reminder prompt has been shown.
    static constexpr std::string_view kPromptShownKey = "AllowNotifications";

    bool soundOn = true;
    bool musicOn = true;
    bool hapticOn = true;
    bool notificationsOn = true;
    eng::Ref<SettingsButton> soundButton;
    eng::Ref<SettingsButton> musicButton;
    eng::Ref<SettingsButton> hapticButton;
    eng::Ref<SettingsButton> notificationsButton;
    eng::Color onColour = eng::Color::White();
    eng::Color offColour = eng::Color::White();
    eng::Vec2 offPosition{-200, 4};
    eng::Vec2 onPosition{200, 4};
#if VINDLE_DEVELOPER_TOOLS
    eng::Ref<eng::SceneObject> debugUnlockButton;
#endif

    /// The live settings record, handed in by the settings model before each notice; until
    /// then the model's own.
    std::shared_ptr<VindleSettingsData> CurrentData() const;
    void SetCurrentData(std::shared_ptr<VindleSettingsData> currentData) override {
        currentData_ = std::move(currentData);
    }
    void OnDataSaved() override {
        InitialiseSettings();
    }
    void OnDataLoaded() override {
        InitialiseSettings();
    }

    /// The switches and the mixer from the record.
    void InitialiseSettings();
    /// Knobs and colours from the switch states; with `save`, the record saved too.
    void UpdateSettingsButtons(bool save);

    void OnSoundButtonClick();
    void OnMusicButtonClick();
    void OnHapticButtonClick();
    void OnNotificationsButtonClick();
    /// Reminders off and saved, silently: the start-up and the reminder prompt's decline.
    void NotificationOff();
    /// Reminders on and saved: the reminder prompt's accept.
    void NotificationOn();

    /// The reminder prompt has been shown, or the player chose reminders by hand.
    static bool ReminderPromptShown();

#if VINDLE_DEVELOPER_TOOLS
    /// Every level open for this run.
    void DebugUnlockAllLevels();
    /// Reminders on, on the short test schedule.
    void DebugTestNotifications();
#endif

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetNotifications(bool on);
    void Save();
    void ShowSwitch(SettingsButton* button, bool on) const;
    void PlaySwitch(bool on) const;

    std::shared_ptr<VindleSettingsData> currentData_;
};

}  // namespace vindle
