#pragma once
// The item catalogue: one row per kind of level object. The loader's categories, the pool's
// folders and sizes, the hole and item templates the scene registers and the checks of authored
// levels all read it, so a new kind is its own code plus one row here.
//
// A kind's template is built by its folder (levels/ for holes, items/ for the rest), which
// registers a builder for each of its rows; a row without a builder yet is a kind that level
// files may already name and that the loader files under its category.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace vindle {

/// The template folders of level objects, in the order the pool is built.
enum class ItemCategory : int { Holes, Items, Obstacles };

inline constexpr std::array<ItemCategory, 3> kItemCategories = {
    ItemCategory::Holes, ItemCategory::Items, ItemCategory::Obstacles};

/// "Holes", "Items", "Obstacles".
constexpr std::string_view CategoryFolder(ItemCategory category) {
    switch (category) {
        case ItemCategory::Holes:
            return "Holes";
        case ItemCategory::Items:
            return "Items";
        case ItemCategory::Obstacles:
            return "Obstacles";
    }
    return "";
}

/// Instances the pool makes up front of a template that neither its row nor the authored
/// capacities ("Data/ObjectPoolCapacity") size; it grows past any of them on demand.
inline constexpr int kDefaultPoolCapacity = 5;

struct ItemKind {
    /// The name level files use ("TrapHoleSmall", "Jetpack").
    std::string_view name;
    ItemCategory category = ItemCategory::Items;
    /// "<category folder>/<name>".
    std::string_view templatePath;
    /// Instances made up front unless the authored capacities name the kind.
    int poolCapacity = kDefaultPoolCapacity;
    /// Registry names of the components the kind registers for level data to name.
    std::span<const std::string_view> components;
    /// Its record in the tuning data ("JetPackData"), or empty.
    std::string_view tuningRecord;
};

namespace ItemCatalogue {

namespace detail {

constexpr ItemKind Kind(std::string_view name, ItemCategory category, std::string_view path,
                        std::string_view tuningRecord = {}) {
    return {name, category, path, kDefaultPoolCapacity, {}, tuningRecord};
}

/// A kind with its own pool capacity.
constexpr ItemKind Kind(std::string_view name, ItemCategory category, std::string_view path,
                        int poolCapacity, std::string_view tuningRecord = {}) {
    return {name, category, path, poolCapacity, {}, tuningRecord};
}

using enum ItemCategory;

// The jet pack's template is spelled "Jetpack"; rows match template names, not classes.
inline constexpr std::array kRows = {
    Kind("TargetHole", Holes, "Holes/TargetHole"),
    Kind("TrapHoleSmall", Holes, "Holes/TrapHoleSmall"),
    Kind("TrapHoleMedium", Holes, "Holes/TrapHoleMedium"),
    Kind("TrapHoleLarge", Holes, "Holes/TrapHoleLarge"),
    Kind("TrapHoleVeryLarge", Holes, "Holes/TrapHoleVeryLarge"),
    Kind("Key", Items, "Items/Key", 4),
    Kind("Lock", Items, "Items/Lock"),
    Kind("Portal", Items, "Items/Portal", 3),
    Kind("Propeller", Items, "Items/Propeller"),
    Kind("LockedTarget", Items, "Items/LockedTarget", 2),
    Kind("Jetpack", Items, "Items/Jetpack", 3, "JetPackData"),
    Kind("Fan", Items, "Items/Fan", 3, "FanData"),
    Kind("LevelText", Items, "Items/LevelText", 6),
    Kind("Coin", Items, "Items/Coin", 40),
    Kind("CheckPoint", Items, "Items/CheckPoint", 4),
    Kind("Slingshot", Items, "Items/Slingshot", 2, "SlingshotData"),
    Kind("Cannon", Items, "Items/Cannon", 2, "CannonData"),
    Kind("Bumper", Items, "Items/Bumper", 6),
    Kind("Peg", Obstacles, "Obstacles/Peg", 12),
    Kind("FixedPeg", Obstacles, "Obstacles/FixedPeg", 12),
    Kind("Laser", Obstacles, "Obstacles/Laser", 10, "LaserData"),
    Kind("Missile", Obstacles, "Obstacles/Missile", 4, "MissileData"),
    Kind("Barrier", Obstacles, "Obstacles/Barrier", 10),
    // Their names are not among the item and obstacle names the level format began with; level
    // files file them under "Obstacles".
    Kind("Thorn", Obstacles, "Obstacles/Thorn", 16),
    Kind("Cutter", Obstacles, "Obstacles/Cutter", 2, "CutterData"),
};

// Names are unique, each template sits in its category's folder under its own name, and only
// holes carry "Hole" in their names (the loader files any such name under "Holes").
constexpr bool RowsAgree() {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const ItemKind& row = kRows[i];
        const std::string_view folder = CategoryFolder(row.category);
        if (row.templatePath.size() != folder.size() + 1 + row.name.size() ||
            !row.templatePath.starts_with(folder) || row.templatePath[folder.size()] != '/' ||
            !row.templatePath.ends_with(row.name))
            return false;
        if ((row.name.find("Hole") != std::string_view::npos) != (row.category == Holes))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kRows[j].name == row.name)
                return false;
    }
    return true;
}
static_assert(RowsAgree(), "every catalogue row: a unique name, its template in its folder");

}  // namespace detail

inline constexpr const auto& kRows = detail::kRows;

/// Every row, in the order above.
constexpr std::span<const ItemKind> All() {
    return kRows;
}

/// The row named exactly `name`, or none.
constexpr const ItemKind* Find(std::string_view name) {
    for (const ItemKind& kind : kRows) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

}  // namespace ItemCatalogue

}  // namespace vindle
