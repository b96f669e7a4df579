#pragma once
// How many instances of each level-object template the pool makes when it is built. Authored in
// "Data/ObjectPoolCapacity":
//
//     {"objectPoolCapacities": [{"prefabName": "Coin", "capacity": 20}, ...]}
//
// A template without an entry gets its item catalogue row's capacity, and one without a row
// kDefaultPoolCapacity; the pool grows past any of them on demand, so these only decide how much
// is made up front.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_catalogue.hpp"
#include "engine/core/json.hpp"
#include "engine/core/json_members.hpp"

namespace vindle {

/// The member form of a capacity: a whole number, never negative (a negative count would
/// silently mean "none").
struct CapacityForm {
    static eng::Json Write(int capacity) { return capacity; }
    static void Read(const eng::Json& json, int& out);
};

struct ObjectPoolCapacity {
    /// A template's name, exactly ("TrapHoleSmall", "Coin").
    std::string prefabName;
    int capacity = 0;

    static constexpr auto kMembers =
        eng::Members(eng::Member("prefabName", &ObjectPoolCapacity::prefabName),
                     eng::Member<CapacityForm>("capacity", &ObjectPoolCapacity::capacity));
};

inline constexpr std::string_view kObjectPoolCapacityResource = "Data/ObjectPoolCapacity";

/// The capacity of the first entry named `prefabName`; else its catalogue row's, else
/// kDefaultPoolCapacity.
int GetPoolCapacity(std::span<const ObjectPoolCapacity> capacities, std::string_view prefabName);

/// Throws eng::JsonError naming the member at fault, also for a capacity outside 0 to
/// AuthoredLimits::kMaxPoolCapacity.
std::vector<ObjectPoolCapacity> ReadObjectPoolCapacities(
    std::string_view json, std::string_view source = "pool capacity file");
/// The authored list; empty (every template at the default) when the resource is missing.
/// A malformed file throws eng::JsonError.
std::vector<ObjectPoolCapacity> LoadObjectPoolCapacities();

}  // namespace vindle
