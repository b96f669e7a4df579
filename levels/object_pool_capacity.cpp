/*
 * Turns authored JSON into a list of pool capacities and picks one template's number from it.
 * Loading only fetches the text and passes it to the reader that also takes JSON directly, so both
 * ways in get the same range check.
 */
#include "levels/object_pool_capacity.hpp"

#include <optional>

#include "core/authored_limits.hpp"
#include "engine/platform/resources.hpp"

namespace vindle {

namespace {

struct CapacityList {
    std::vector<ObjectPoolCapacity> entries;

    static constexpr auto kMembers =
        eng::Members(eng::Member("objectPoolCapacities", &CapacityList::entries));
};

}  // namespace

int GetPoolCapacity(std::span<const ObjectPoolCapacity> capacities, std::string_view prefabName) {
    // Searched front to back: with "Coin" listed at 20 and again at 5, the answer is 20. An entry
    // of 0 counts as an answer and does not fall through to the catalogue.
    for (const ObjectPoolCapacity& entry : capacities) {
        if (entry.prefabName == prefabName)
            return entry.capacity;
    }
    const ItemKind* kind = ItemCatalogue::Find(prefabName);
    return kind ? kind->poolCapacity : kDefaultPoolCapacity;
}

std::vector<ObjectPoolCapacity> ReadObjectPoolCapacities(std::string_view json,
                                                         std::string_view source) {
    return eng::ReadJsonText<CapacityList>(json, source).entries;
}

std::vector<ObjectPoolCapacity> LoadObjectPoolCapacities() {
    const std::optional<std::string> text = eng::Resources::LoadText(kObjectPoolCapacityResource);
    if (!text)
        return {};
    return ReadObjectPoolCapacities(*text, kObjectPoolCapacityResource);
}

void CapacityForm::Read(const eng::Json& json, int& out) {
    out = eng::JsonAs<int>(json);
    // A negative count would silently mean "none", a huge one would fill the memory.
    eng::CheckRange(out, 0, AuthoredLimits::kMaxPoolCapacity);
}

}  // namespace vindle
