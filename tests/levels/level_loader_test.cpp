/*
 * Pins which folder a template name from a level file belongs to. A hand-written table covers the
 * special cases, then a walk over the item catalogue keeps the loader's answer and the catalogue's
 * own category and path in agreement.
 */
#include "levels/level_loader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/item_catalogue.hpp"

namespace {

// An empty category means the name is in no known set, so near misses must come back empty rather
// than fall into a folder.
TEST(LevelLoader, CategoryOfATemplateName) {
    struct Case {
        const char* name;
        const char* category;
    };
    const Case cases[] = {
        {"TargetHole", "Holes"},
        {"Hole", "Holes"},
        {"CoinHole", "Holes"},  // "Hole" wins over the item set
        {"Coin", "Items"},
        {"Jetpack", "Items"},
        {"LockedTarget", "Items"},
        {"CheckPoint", "Items"},
        {"Peg", "Obstacles"},
        {"FixedPeg", "Obstacles"},
        {"Barrier", "Obstacles"},
        {"Spike", ""},
        {"Lantern", ""},
        {"coin", ""},     // case-sensitive
        {"JetPack", ""},  // the class name, not the template's
        {"Coins", ""},    // exact, not a prefix
        {"hole", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vindle::LevelLoader::GetCategoryForObject(c.name), c.category) << c.name;
}

// Driven by the catalogue itself, so a kind the loader files elsewhere fails here. A kind named
// "Coin" in folder "Items" must have the path "Items/Coin".
TEST(LevelLoader, EveryCatalogueKindIsFiledInItsOwnFolder) {
    for (const vindle::ItemKind& kind : vindle::ItemCatalogue::All()) {
        const std::string_view folder = vindle::LevelLoader::GetCategoryForObject(kind.name);
        EXPECT_EQ(folder, vindle::CategoryFolder(kind.category)) << kind.name;
        EXPECT_EQ(kind.templatePath, std::string(folder) + "/" + std::string(kind.name));
    }
}

}  // namespace
