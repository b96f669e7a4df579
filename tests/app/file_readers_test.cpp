// Authored files that would take the game down are refused at read, with the file and the
// member named: nesting deeper than anything can copy, and numbers the physics cannot take.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/colour_schemes.hpp"
#include "engine/core/json.hpp"
#include "levels/level_data.hpp"
#include "levels/object_pool_capacity.hpp"

namespace vindle::test {
namespace {

std::string Deep(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

std::string LevelWithTransform(const std::string& position, const std::string& scale) {
    return R"({"Name": "L", "LevelObjects": [{"Name": "TargetHole", "Category": "Holes",
        "TransformData": {"Position": ")" +
           position + R"(", "Scale": ")" + scale + R"(", "Rotation": "0,0,0"}}]})";
}

TEST(FileReaders, RefuseWhatWouldTakeTheGameDown) {
    using Read = std::function<void(const std::string&)>;
    const Read level = [](const std::string& t) { (void)ReadLevelData(t, "Levels/L.json"); };
    const Read order = [](const std::string& t) {
        (void)ReadLevelListData(t, "Levels/LevelOrder_0.json");
    };
    const Read manifest = [](const std::string& t) {
        (void)ReadChunkManifestData(t, "Chunks/Manifest.json");
    };
    const Read pools = [](const std::string& t) {
        (void)ReadObjectPoolCapacities(t, "Data/ObjectPoolCapacity.json");
    };
    const Read schemes = [](const std::string& t) {
        (void)app::ReadColourSchemes(t, "Data/ColourSchemes.json");
    };
    struct Case {
        const char* what;
        Read read;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"deep level file", level, R"({"Name": "L", "Extra": )" + Deep(80000) + "}",
         "Levels/L.json: nested deeper than 128 levels"},
        {"deep level parameters", level,
         R"({"Name": "L", "LevelObjects": [{"Name": "TargetHole", "Parameters": )" + Deep(200) +
             "}]}",
         "Levels/L.json: nested deeper than 128 levels"},
        {"deep level order", order, R"({"LevelOrder": )" + Deep(80000) + "}",
         "Levels/LevelOrder_0.json: nested deeper than 128 levels"},
        {"deep chunk manifest", manifest, Deep(129), "Chunks/Manifest.json: nested deeper"},
        {"deep pool capacities", pools, R"({"Capacities": )" + Deep(80000) + "}",
         "Data/ObjectPoolCapacity.json: nested deeper than 128 levels"},
        {"deep colour schemes", schemes, R"({"ColourSchemes": )" + Deep(80000) + "}",
         "Data/ColourSchemes.json: nested deeper than 128 levels"},
        {"nan position", level, LevelWithTransform("nan,0,0", "1,1,1"),
         "Levels/L.json: LevelObjects[0].TransformData.Position: "},
        {"infinite position", level, LevelWithTransform("0,-inf,0", "1,1,1"),
         "LevelObjects[0].TransformData.Position: "},
        {"infinite scale", level, LevelWithTransform("0,0,0", "1,INF,1"),
         "LevelObjects[0].TransformData.Scale: "},
        {"nan scale", level, LevelWithTransform("0,0,0", "1,1,NaN"),
         "LevelObjects[0].TransformData.Scale: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read(c.text);
            ADD_FAILURE() << "read";
        } catch (const eng::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // At the limit everything still reads.
    EXPECT_NO_THROW((void)ReadLevelData(R"({"Name": "L", "Extra": )" + Deep(127) + "}", "L"));
}

}  // namespace
}  // namespace vindle::test
