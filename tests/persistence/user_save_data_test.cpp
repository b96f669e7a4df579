// Player-scoped preferences: keys per player, what a change of player writes and tells.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "persistence/local_save.hpp"
#include "persistence/player_experience.hpp"
#include "persistence/user_save_data.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle {
namespace {

// Notes its name before it throws, so a responder that fails still shows up in the journal as
// told.
class Responder final : public eng::Component, public SaveDataChanged {
public:
    Responder(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    void OnSaveDataChanged() override {
        journal_.push_back(name_);
        if (fail)
            throw std::runtime_error("responder broke");
    }
    bool fail = false;

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

class UserSaveDataTest : public test::PersistenceSceneTest {
protected:
    // Created as a member initializer, which runs after the base fixture is constructed, so the
    // scene has to be set up there.
    UserSaveData& data = eng::CreateObject("UserSaveData").AddComponent<UserSaveData>();
    std::vector<std::string> told;
    // Each responder gets its own object, so a test can destroy one and leave the others
    // registered.
    Responder& Add(const std::string& name) {
        auto& r = eng::CreateObject(name).AddComponent<Responder>(told, name);
        data.AddResponder(&r);
        return r;
    }
};

// Stored keys have the form "player . name", so the same setting of two players never meets. The
// disk checks also show that the setters write through at once.
TEST_F(UserSaveDataTest, KeysArePerPlayerAcrossAChangeOfPlayer) {
    EXPECT_EQ(data.PlayerID(), "None");
    EXPECT_FALSE(data.HasLanguageSet());
    data.SetPlayerID("A");
    data.SetLanguage(3);
    data.SetLanguageCode("pt-BR");
    EXPECT_EQ(PrefsOnDisk()->GetInt("A . languageKey"), 3);
    EXPECT_EQ(PrefsOnDisk()->GetString("A . languageCodeKey"), "pt-BR");

    data.SetPlayerID("B");
    // Must be asked before Language(), because that read creates the key and changes the answer.
    EXPECT_FALSE(data.HasLanguageSet());
    EXPECT_EQ(data.Language(), 0);
    EXPECT_TRUE(data.HasLanguageSet());  // reading created B's key
    EXPECT_EQ(data.LanguageCode(), "");
    EXPECT_TRUE(eng::Prefs::HasKey("B . languageCodeKey"));

    data.SetPlayerID("A");
    EXPECT_EQ(data.Language(), 3);
    EXPECT_EQ(data.LanguageCode(), "pt-BR");
    // The player record's local copies are keyed the same way, one per player.
    EXPECT_NE(LocalSave::Key("A", ""), LocalSave::Key("B", ""));
}

// A read with a default stores that default in memory under the player's key but leaves the disk
// alone.
TEST_F(UserSaveDataTest, ReadsCreateTheirKeyWithoutWritingToDisk) {
    data.SetPlayerID("A");
    EXPECT_EQ(data.LoadFloat("xp", 2.5f), 2.5f);
    EXPECT_EQ(data.LoadInt("count", 4), 4);
    EXPECT_EQ(data.LoadString("name"), "");
    EXPECT_FALSE(data.HasKey("name"));  // no default given, nothing stored
    EXPECT_TRUE(data.HasKey("xp"));
    EXPECT_FALSE(PrefsOnDisk()->HasKey("A . xp"));
    // Saving any value writes the pending ones along with it, so the xp created by the read above
    // now reaches the disk.
    data.SetInt("other", 1);
    EXPECT_EQ(PrefsOnDisk()->GetFloat("A . xp"), 2.5f);
}

TEST_F(UserSaveDataTest, AChangeOfPlayerWritesToDiskThenTellsEveryResponderInOrder) {
    data.SetPlayerID("A");
    Add("first");
    Responder& broken = Add("broken");
    broken.fail = true;
    Responder& gone = Add("gone");
    Add("first");  // added twice, told twice
    // The destroyed responder is never taken off the list by hand. The change of player has to
    // skip it.
    eng::Destroy(gone.GetSceneObject());
    Frame();

    // Leaves a key that exists only in memory, which shows later whether the disk was written.
    data.LoadInt("pending", 1);
    // Setting the same player again is no change: nothing is written and nobody is told.
    data.SetPlayerID("A");
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(PrefsOnDisk()->HasKey("A . pending"));

    data.SetPlayerID("B");
    EXPECT_TRUE(PrefsOnDisk()->HasKey("A . pending"));
    // The throwing responder is logged and does not keep the one after it from being told.
    EXPECT_EQ(told, (std::vector<std::string>{"first", "broken", "first"}));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "responder broke"), 1);
}

// The component keeps a copy of the value, so it must read again whenever the player changes. B
// has nothing stored and gives 0, and going back to A brings the 40 from the preferences.
TEST_F(UserSaveDataTest, ExperienceIsReReadForEachPlayer) {
    auto& experience = eng::CreateObject("Experience").AddComponent<PlayerExperience>();
    data.SetPlayerID("A");
    data.SetFloat(data.playerExperienceKey, 40.0f);
    data.SetPlayerID("B");
    EXPECT_EQ(experience.currentExperience, 0.0f);
    data.SetPlayerID("A");
    EXPECT_EQ(experience.currentExperience, 40.0f);
}

}  // namespace
}  // namespace vindle
