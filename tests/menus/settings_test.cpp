// The settings page's switches: what each press is heard and felt as, the mixer and the saved
// record following it, and a choice of reminders made by hand counting as the prompt's answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/platform/prefs.hpp"
#include "menus/settings.hpp"
#include "persistence/player_prefs_source.hpp"
#include "persistence/vindle_player_model.hpp"
#include "tests/feedback/feedback_fixture.hpp"

namespace vindle::test {
namespace {

// Puts a settings page over an empty preference store and presses its switches, comparing the
// sound played, the haptic felt, the mixer gain and the saved record with the page's own flags.
// The constructor works in order: the store first, then the clips and the initialised model, and
// the page last, with one frame run before any press. One test takes the four switches off and on
// again, and the other follows whether the reminder prompt counts as answered. The current store
// is set through a static call, so the destructor puts an empty one in its place.
class SettingsTest : public FeedbackTest {
protected:
    SettingsTest() {
        eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
        audio().onSwitch = eng::AudioClip::Silent("onSwitch", 0.1f);
        audio().offSwitch = eng::AudioClip::Silent("offSwitch", 0.1f);
        model = &eng::CreateObject("SettingsModel").AddComponent<VindleSettingsModel>();
        model->Initialize(
            "player",
            std::make_shared<tallow::PlayerPrefsDataSourceParameters<VindleSettingsData>>(
                "Settings", [] { return std::make_shared<VindleSettingsData>(); }),
            std::make_shared<tallow::PlayerPrefsSource<VindleSettingsData>>());
        settings = &eng::CreateObject("Settings").AddComponent<Settings>();
        // A callback, not a copied value: it reads the page's flag at the moment it is asked. That
        // is how turning haptics off can silence its own press while turning them on is already
        // felt.
        haptics().hapticOnSource = [this] { return settings->hapticOn; };
        Frames(1);
    }
    ~SettingsTest() override { eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>("")); }

    VindleSettingsModel* model = nullptr;
    Settings* settings = nullptr;
};

// All rows press the same page, so each starts from the state the row before left. They come in
// off and on pairs that begin with the switch on; moving or adding a single row would turn every
// later expectation for that switch round.
TEST_F(SettingsTest, EachSwitchIsHeardAndFeltAsItsNewStateAndKeptInTheRecord) {
    using Click = void (*)(Settings&);
    struct Press {
        const char* what;
        Click click;
        const char* heard;  // none: silent
        bool felt;
    };
    const Press presses[] = {
        // Effects turned off are silent already.
        {"sound off", [](Settings& s) { s.OnSoundButtonClick(); }, nullptr, true},
        {"sound on", [](Settings& s) { s.OnSoundButtonClick(); }, "onSwitch", true},
        {"music off", [](Settings& s) { s.OnMusicButtonClick(); }, "offSwitch", true},
        {"music on", [](Settings& s) { s.OnMusicButtonClick(); }, "onSwitch", true},
        // Haptics off take the press's own haptic with them.
        {"haptics off", [](Settings& s) { s.OnHapticButtonClick(); }, "offSwitch", false},
        {"haptics on", [](Settings& s) { s.OnHapticButtonClick(); }, "onSwitch", true},
        {"reminders off", [](Settings& s) { s.OnNotificationsButtonClick(); }, "offSwitch", true},
        {"reminders on", [](Settings& s) { s.OnNotificationsButtonClick(); }, "onSwitch", true},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        // The play counts run on over all the rows, so a press is judged by the difference from
        // here. The haptics are cleared instead and can be compared with 0 or 1 directly.
        const int onBefore = played().CountOf("onSwitch");
        const int offBefore = played().CountOf("offSwitch");
        felt().Clear();
        p.click(*settings);
        Frames(1);
        const std::string heard = played().CountOf("onSwitch") > onBefore     ? "onSwitch"
                                  : played().CountOf("offSwitch") > offBefore ? "offSwitch"
                                                                              : "";
        EXPECT_EQ(heard, p.heard ? p.heard : "");
        // If one press played both clips, heard would still read onSwitch, because that clip is
        // checked first. The sum catches it: from 1 and 1 before, one sound gives 3 and both would
        // give 4.
        EXPECT_EQ(played().CountOf("onSwitch") + played().CountOf("offSwitch"),
                  onBefore + offBefore + (p.heard ? 1 : 0))
            << "one switch sound at most";
        EXPECT_EQ(felt().Count(eng::HapticImpact::Medium), p.felt ? 1 : 0);

        const VindleSettingsData& record = *model->Data();
        // The record stores sound, music and haptics in the negative, as muted or disabled, but
        // reminders in the positive, so only the last of the four comparisons has no negation.
        EXPECT_EQ(record.muteAudio, !settings->soundOn);
        EXPECT_EQ(record.muteMusic, !settings->musicOn);
        EXPECT_EQ(record.disableHaptics, !settings->hapticOn);
        EXPECT_EQ(record.enableNotifications, settings->notificationsOn);
        EXPECT_EQ(audio().fxGroup->Gain() == 0, !settings->soundOn);
        EXPECT_EQ(audio().musicGroup->Gain() == 0, !settings->musicOn);
    }
}

TEST_F(SettingsTest, RemindersChosenByHandCountAsThePromptsAnswerAndTheStartsOffDoesNot) {
    // The test stops here if the prompt already counts as answered, since the later checks could
    // then pass without any press having done it.
    ASSERT_FALSE(Settings::ReminderPromptShown());
    // The start-up's first-run step and the prompt's decline.
    settings->NotificationOff();
    EXPECT_FALSE(settings->notificationsOn);
    EXPECT_FALSE(Settings::ReminderPromptShown());
    // NotificationOff has left the switch off, so this press turns it on, and it is the press that
    // marks the prompt as answered.
    settings->OnNotificationsButtonClick();
    EXPECT_TRUE(settings->notificationsOn);
    EXPECT_TRUE(Settings::ReminderPromptShown());
    // Switched off by hand later, the answer stays given.
    settings->OnNotificationsButtonClick();
    EXPECT_TRUE(Settings::ReminderPromptShown());
}

}  // namespace
}  // namespace vindle::test
