/*
 * Keeps four on/off choices in step between the player's settings record, the audio manager and
 * the switches on the page. A click flips the flag, writes it to the record, applies it where
 * needed, gives feedback, then redraws and saves through UpdateSettingsButtons. The record has to
 * be changed before that last call, as the save is started there. Loading runs the other way, from
 * record to flags to audio and switches, and saves nothing.
 */
#include "menus/settings.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/scene_object.hpp"
#include "feedback/audio_manager.hpp"
#include "menus/level_selection.hpp"
#include "menus/menu_widgets.hpp"
#include "persistence/vindle_player_model.hpp"

namespace vindle {

void Settings::Awake() {
    Singleton<Settings>::Awake();
}

void Settings::Start() {
    VindleSettingsModel::AddSaveDataListener(this);
    // A record loaded before the page joined is shown too.
    InitialiseSettings();
}

void Settings::OnDestroy() {
    Singleton<Settings>::OnDestroy();
    // Pairs with the listener added in Start; the model was given a plain `this`, which must not
    // stay registered after the page is gone.
    VindleSettingsModel::RemoveListener(this);
}

// Prefers the record taken by InitialiseSettings and falls back on the model's. Null when neither
// exists; the click handlers then change only the flags.
std::shared_ptr<VindleSettingsData> Settings::CurrentData() const {
    if (currentData_)
        return currentData_;
    const auto* model = VindleSettingsModel::Instance();
    return model ? model->Data() : nullptr;
}

void Settings::InitialiseSettings() {
    // The model's live record: after a change of player it is the new player's.
    if (const auto* model = VindleSettingsModel::Instance(); model && model->Data())
        currentData_ = model->Data();
    // Sound, music and haptics are stored as "off" values and are inverted here, while
    // notifications are stored as "on". A record with `muteAudio` true gives `soundOn` false.
    // Without a record the flags keep their values.
    if (const auto data = CurrentData()) {
        soundOn = !data->muteAudio;
        musicOn = !data->muteMusic;
        hapticOn = !data->disableHaptics;
        notificationsOn = data->enableNotifications;
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->MuteSoundFX(!soundOn);
        audio->MuteMusic(!musicOn);
    }
    UpdateSettingsButtons(false);
}

// Moves the knob and tints the switch at once, without animation. Missing parts are skipped, so
// this can run before the page is built.
void Settings::ShowSwitch(SettingsButton* button, bool on) const {
    if (!button)
        return;
    if (button->buttonSwitch) {
        const eng::Vec2 at = on ? onPosition : offPosition;
        button->buttonSwitch->GetTransform().SetLocalPosition({at.x, at.y, 0});
    }
    if (button->buttonImage)
        button->buttonImage->color = on ? onColour : offColour;
}

void Settings::UpdateSettingsButtons(bool save) {
    ShowSwitch(soundButton.Get(), soundOn);
    ShowSwitch(musicButton.Get(), musicOn);
    ShowSwitch(hapticButton.Get(), hapticOn);
    ShowSwitch(notificationsButton.Get(), notificationsOn);
    if (save)
        Save();
}

void Settings::Save() {
    auto* model = VindleSettingsModel::Instance();
    // Without a loaded record there is nothing to write, and the choice lives only in the flags.
    if (!model || !model->Data())
        return;
    // Nobody waits for it, so a failure would pass unseen: say why it failed.
    (void)model->SaveDataAsync(nullptr, [](const auto& result) {
        eng::Log::Error("Settings save failed with {}", result.errorCode);
    });
}

void Settings::PlaySwitch(bool on) const {
    const AudioManager* audio = AudioManager::Instance();
    PlayClipFeedback(audio ? (on ? audio->onSwitch : audio->offSwitch) : eng::AudioClipRef{});
}

void Settings::OnSoundButtonClick() {
    soundOn = !soundOn;
    if (const auto data = CurrentData())
        data->muteAudio = !soundOn;
    AudioManager* audio = AudioManager::Instance();
    // Unmuted before the clip is played, so that the sound of turning on can be heard.
    if (audio)
        audio->MuteSoundFX(!soundOn);
    // Turned off, the effects are silent already: only turning on is heard.
    PlayClipFeedback(audio && soundOn ? audio->onSwitch : eng::AudioClipRef{});
    UpdateSettingsButtons(true);
}

void Settings::OnMusicButtonClick() {
    musicOn = !musicOn;
    if (const auto data = CurrentData())
        data->muteMusic = !musicOn;
    if (AudioManager* audio = AudioManager::Instance())
        audio->MuteMusic(!musicOn);
    PlaySwitch(musicOn);
    UpdateSettingsButtons(true);
}

void Settings::OnHapticButtonClick() {
    hapticOn = !hapticOn;
    if (const auto data = CurrentData())
        data->disableHaptics = !hapticOn;
    PlaySwitch(hapticOn);
    UpdateSettingsButtons(true);
}

// Sets the flag and the record only; callers follow with UpdateSettingsButtons(true) to redraw and
// save.
void Settings::SetNotifications(bool on) {
    notificationsOn = on;
    if (const auto data = CurrentData())
        data->enableNotifications = on;
}

void Settings::OnNotificationsButtonClick() {
    SetNotifications(!notificationsOn);
    // Only turning on marks the prompt as answered; turning off leaves the stored key as it is.
    if (notificationsOn) {
        // A choice made by hand counts as the prompt's answer, so the start-up's first-run
        // step does not switch it off again.
        eng::Prefs::SetInt(kPromptShownKey, 1);
        // A failed write is only logged: the switch still turns on and the settings are still
        // saved.
        if (const eng::IoStatus saved = eng::Prefs::Save(); !saved)
            eng::Log::Warning("The reminder choice is not kept on the device: {}", saved.Error());
    }
    PlaySwitch(notificationsOn);
    UpdateSettingsButtons(true);
}

// For changes that do not come from the switch: no sound or haptic, and the prompt's key is not
// touched.
void Settings::NotificationOff() {
    SetNotifications(false);
    UpdateSettingsButtons(true);
}

void Settings::NotificationOn() {
    SetNotifications(true);
    UpdateSettingsButtons(true);
}

bool Settings::ReminderPromptShown() {
    // A key that was never set reads as 0, so the prompt counts as not shown.
    return eng::Prefs::GetInt(kPromptShownKey, 0) > 0;
}

#if VINDLE_DEVELOPER_TOOLS
void Settings::DebugUnlockAllLevels() {
    PlayTapFeedback(HapticIntensity::Medium);
    if (LevelSelection* selection = LevelSelection::Instance()) {
        // Set before the refresh, so that the buttons are updated with the unlock already in
        // force.
        selection->debugUnlockLevels = true;
        selection->UpdateLevelSelectionButtons();
    }
    if (debugUnlockButton)
        debugUnlockButton->SetActive(false);
}

// Turns reminders on and saves, as NotificationOn does, with a tap's feedback added.
void Settings::DebugTestNotifications() {
    PlayTapFeedback(HapticIntensity::Medium);
    SetNotifications(true);
    UpdateSettingsButtons(true);
}
#endif

}  // namespace vindle
