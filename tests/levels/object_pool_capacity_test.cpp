/*
 * Covers looking up a name's pool capacity and reading the capacity list from JSON. A lookup takes
 * the first exactly matching entry, then the catalogue's figure for a known kind, then the general
 * default. Reading reports a faulty member by its path and the source name it was given.
 */
#include "levels/object_pool_capacity.hpp"

#include <gtest/gtest.h>

#include "core/item_catalogue.hpp"

namespace {

using vindle::ObjectPoolCapacity;

TEST(ObjectPoolCapacity, FirstExactEntryOrTheDefault) {
    // The 0 is a real capacity and must not be taken for a missing entry. The second Coin, with 3,
    // is never reached.
    const std::vector<ObjectPoolCapacity> capacities = {
        {"Coin", 20}, {"TrapHoleSmall", 0}, {"Coin", 3}};
    struct Case {
        const char* name;
        int capacity;
    };
    const Case cases[] = {
        {"Coin", 20},
        {"TrapHoleSmall", 0},
        {"coin", 5},
        {"Coin ", 5},
        {"Lantern", 5},
        {"", 5},
        // Without an entry, a catalogue kind's own capacity.
        {"Laser", vindle::ItemCatalogue::Find("Laser")->poolCapacity},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vindle::GetPoolCapacity(capacities, c.name), c.capacity) << c.name;
    EXPECT_EQ(vindle::GetPoolCapacity({}, "Lantern"), vindle::kDefaultPoolCapacity);
}

TEST(ObjectPoolCapacity, ReadsTheListAndNamesTheFaultyMember) {
    const auto read = vindle::ReadObjectPoolCapacities(
        R"({"objectPoolCapacities": [{"prefabName": "Coin", "capacity": 12}, {"capacity": 1}]})");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].prefabName, "Coin");
    EXPECT_EQ(read[0].capacity, 12);
    // A missing prefabName is no error and reads as empty.
    EXPECT_EQ(read[1].prefabName, "");
    EXPECT_TRUE(vindle::ReadObjectPoolCapacities("{}").empty());

    struct Case {
        const char* json;
        const char* path;
    };
    // Indices in the path count from 0, so a fault in the second entry reads [1], the empty first
    // entry being accepted. A list of the wrong type is named without an index, and a document
    // that is no object has an empty path.
    const Case cases[] = {
        {R"({"objectPoolCapacities": [{"prefabName": "Coin", "capacity": -1}]})",
         "objectPoolCapacities[0].capacity"},
        {R"({"objectPoolCapacities": [{"prefabName": "Coin", "capacity": "5"}]})",
         "objectPoolCapacities[0].capacity"},
        {R"({"objectPoolCapacities": [{}, {"prefabName": 3}]})",
         "objectPoolCapacities[1].prefabName"},
        {R"({"objectPoolCapacities": {"Coin": 5}})", "objectPoolCapacities"},
        {R"([])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            vindle::ReadObjectPoolCapacities(c.json, "Data/ObjectPoolCapacity");
            ADD_FAILURE() << "no error";
        } catch (const eng::JsonError& e) {
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_EQ(e.Source(), "Data/ObjectPoolCapacity");
        }
    }
}

}  // namespace
