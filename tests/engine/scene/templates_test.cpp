// Templates: instance names, authored data from the resources, mutable data, inactive instances.

#include "engine/scene/templates.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gmock/gmock.h>

#include "engine/platform/paths.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::Recorder;
using eng::test::SceneTest;
using ::testing::ElementsAre;

namespace {

// Reads its value from the data in Awake, as a level object reads its authored settings.
class Coin : public Component {
public:
    void Awake() override { valueAtAwake = value; }
    int value = 0;
    // Starts at -1, a value no test here writes as data, so an Awake that never ran can be told
    // from one that read 0.
    int valueAtAwake = -1;
};

class TemplatesTest : public SceneTest {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so tests of this suite that run at the same time
        // do not share files.
        root_ = std::filesystem::temp_directory_path() /
                (std::string("vindle-templates-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, which could otherwise be read as
        // this test's data.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Templates" / "Items");
        Paths::SetResourceRoot(root_.string());
    }
    void TearDown() override {
        // The resource root is set by a static call and outlives the fixture, so it is reset
        // before the folder it points to is deleted.
        Paths::SetResourceRoot("");
        std::filesystem::remove_all(root_);
    }
    void WriteData(const std::string& path, const std::string& text) {
        // The stream is a temporary and closes at the end of this statement, so the text is
        // flushed before a template reads it. The folder must already exist, and SetUp creates
        // just Items.
        std::ofstream(root_ / "Templates" / (path + ".json")) << text;
    }
    static void BuildCoin(SceneObject& root, const Json& data) {
        Coin& coin = root.AddComponent<Coin>();
        // A missing "Value" key gives 1, which the tests use as the sign that no authored data was
        // applied.
        coin.value = data.value("Value", 1);
        CreateObject("Sprite", &root.GetTransform());
    }

    std::filesystem::path root_;
};

TEST_F(TemplatesTest, InstancesAreNamedAfterTheTemplateAndReadItsData) {
    WriteData("Items/Coin", R"({"Value": 5})");
    Templates::Register("Items/Coin", BuildCoin);
    SceneObject* coin = Instantiate("Items/Coin");
    ASSERT_NE(coin, nullptr);
    // The instance takes the last part of the path, "Coin", and adds "(Clone)".
    EXPECT_EQ(coin->Name(), "Coin(Clone)");
    // 5 here shows that the builder had finished before Awake ran.
    EXPECT_EQ(coin->GetComponent<Coin>()->valueAtAwake, 5);
    EXPECT_NE(coin->GetTransform().Find("Sprite"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 1u);
}

TEST_F(TemplatesTest, DataChangedBeforeInstancingReachesTheNextAwake) {
    Templates::Register("Items/Coin", BuildCoin);
    EXPECT_EQ(Instantiate("Items/Coin")->GetComponent<Coin>()->valueAtAwake, 1);  // no file
    // Data hands out the template's own stored object, so the edit lasts into later instances; the
    // coin made above keeps its 1.
    Templates::Data("Items/Coin")["Value"] = 7;
    EXPECT_EQ(Instantiate("Items/Coin")->GetComponent<Coin>()->valueAtAwake, 7);
    // An unregistered path throws here, whereas Instantiate logs an error and returns null.
    EXPECT_THROW(Templates::Data("Items/Missing"), std::invalid_argument);
}

TEST_F(TemplatesTest, BadDataFilesFallBackToDefaultsWithAnError) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Valid JSON apart from its depth of 80000 arrays. The string needs its own variable because
    // the case table keeps just a pointer into it.
    const std::string deep = "{\"a\": " + std::string(80000, '[') + std::string(80000, ']') + "}";
    const Case cases[] = {{"{ not json", "is not valid JSON"},
                          {"[1, 2]", "is not a JSON object"},
                          {deep.c_str(), "nested deeper than 128 levels"}};
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets a path of its own, so it reads its own file and not data kept from the
        // case before.
        const std::string path = "Items/Bad" + std::to_string(index++);
        WriteData(path, c.text);
        Templates::Register(path, BuildCoin);
        EXPECT_EQ(Instantiate(path)->GetComponent<Coin>()->valueAtAwake, 1);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.error), 1) << c.text;
    }
}

TEST_F(TemplatesTest, InactiveInstancesWaitForActivation) {
    Transform& pool = CreateObject("Pool").GetTransform();
    Templates::Register("Items/Coin",
                        [this](SceneObject& root, const Json&) { Record(root, "coin"); });
    SceneObject* coin = Instantiate("Items/Coin", &pool, false);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->GetTransform().Parent(), &pool);
    Frame();
    // Even a whole frame runs no hook on an inactive instance; Awake waits for the first
    // activation, which runs it inside SetActive.
    EXPECT_TRUE(journal.lines.empty());
    coin->SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("coin.Awake", "coin.OnEnable"));
}

TEST_F(TemplatesTest, LoadAllListsOneFolderSortedByName) {
    // Key is registered before Coin to show the sorting, Deep lies one folder too low, and Itemsx
    // merely shares the first letters of the folder.
    for (const char* path :
         {"Items/Key", "Items/Coin", "Obstacles/Laser", "Items/Sub/Deep", "Itemsx"})
        Templates::Register(path, BuildCoin);
    std::vector<std::string> names;
    for (Template* t : Templates::LoadAll("Items/"))
        names.emplace_back(t->Name());
    EXPECT_THAT(names, ElementsAre("Coin", "Key"));
    EXPECT_THROW(Templates::Register("Items/../Secrets", BuildCoin), std::invalid_argument);
    EXPECT_THROW(Templates::Register("", BuildCoin), std::invalid_argument);
}

TEST_F(TemplatesTest, AFailingBuilderLeavesNothingBehind) {
    Templates::Register("Items/Broken", [](SceneObject& root, const Json&) {
        // The child is made before the throw, so there is a half-built tree to clean up.
        CreateObject("Part", &root.GetTransform());
        throw std::runtime_error("bad template");
    });
    EXPECT_THROW(Instantiate("Items/Broken"), std::runtime_error);
    // The partial root is gone without a Frame(). Unlike a scene builder's exception, this one
    // reaches the caller.
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 0u);
    EXPECT_EQ(Instantiate("Items/Unknown"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no template registered at 'Items/Unknown'"), 1);
}

}  // namespace
