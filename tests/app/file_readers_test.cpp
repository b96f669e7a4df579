// Authored files that would take the game down are refused at read, with the file and the
// member named: nesting deeper than anything can copy, and numbers the physics cannot take.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/colour_schemes.hpp"
#include "core/global_game_data.hpp"
#include "core/level_data.hpp"
#include "engine/core/json.hpp"
#include "levels/object_pool_capacity.hpp"

namespace vindle::test {
namespace {

// Arrays nested `depth` deep with nothing inside: Deep(2) is "[[]]". An object wrapped round the
// result adds one more level.
std::string Deep(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Puts both texts unchanged into the "x,y,z" strings of a single hole, so a case can pass words
// such as nan or -inf that JSON numbers cannot express. Everything else in the level is valid,
// leaving the position or the scale as the only reason to refuse it.
std::string LevelWithTransform(const std::string& position, const std::string& scale) {
    return R"({"Name": "L", "LevelObjects": [{"Name": "TargetHole", "Category": "Holes",
        "TransformData": {"Position": ")" +
           position + R"(", "Scale": ")" + scale + R"(", "Rotation": "0,0,0"}}]})";
}

TEST(FileReaders, RefuseWhatWouldTakeTheGameDown) {
    using Read = std::function<void(const std::string&)>;
    // The wrappers give every reader the same shape, so one table can drive them all. They drop
    // the result, since only the exception matters, and the path each one passes is the file name
    // its messages must show.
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
    const Read tuning = [](const std::string& t) {
        (void)ReadGlobalGameData(t, "Data/GlobalGameData.json");
    };
    std::string manyObjects = R"({"Name": "L", "LevelObjects": [)";
    // Runs from 0 to 10000 inclusive, which makes 10001 empty objects, one more than the limit.
    // The first goes in without a comma.
    for (int i = 0; i <= 10000; ++i)
        manyObjects += i ? ",{}" : "{}";
    manyObjects += "]}";
    struct Case {
        const char* what;
        Read read;
        std::string text;
        // Looked for anywhere in the message, so a case may leave out the file name and give only
        // the part it is about.
        std::string says;
    };
    // The depth limit is 128: the manifest's bare Deep(129) is one past it, while the last check
    // of the test puts an object round Deep(127) and lands exactly on it. The numbers are refused
    // for different reasons. 1e39 is more than a float can hold (about 3.4e38), but 1e38 still
    // fits, so only the scale's range of -100 to 100 stops it. In the same way 2147483647 is a
    // valid 32-bit integer, refused because a pool may hold at most 1000.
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
        {"deep tuning data", tuning, R"({"BallData": )" + Deep(80000) + "}",
         "Data/GlobalGameData.json: nested deeper than 128 levels"},
        {"tuning number past a float", tuning, R"({"BallData": {"GravityScale": 1e39}})",
         "Data/GlobalGameData.json: BallData.GravityScale: number 1e+39 is out of range"},
        // Sizes and counts past what a level can use.
        {"huge scale", level, LevelWithTransform("0,0,0", "1e38,1,1"),
         "LevelObjects[0].TransformData.Scale: 1e+38 is outside -100 to 100"},
        {"far position", level, LevelWithTransform("0,-1e30,0", "1,1,1"),
         "LevelObjects[0].TransformData.Position: -1e+30 is outside -100000 to 100000"},
        {"huge pool", pools,
         R"({"objectPoolCapacities": [{"prefabName": "TargetHole", "capacity": 2147483647}]})",
         "objectPoolCapacities[0].capacity: 2147483647 is outside 0 to 1000"},
        {"negative pool", pools,
         R"({"objectPoolCapacities": [{"prefabName": "TargetHole", "capacity": -1}]})",
         "objectPoolCapacities[0].capacity: -1 is outside 0 to 1000"},
        {"too many objects", level, manyObjects,
         "LevelObjects: a list of 10001 entries is longer than the limit of 10000"},
    };
    // All the cases run even when one fails, and the trace names the one at fault. Only a
    // JsonError counts as a refusal; an exception of another type leaves the loop and fails the
    // test.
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
