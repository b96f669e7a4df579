#include "levels/object_pool_capacity.hpp"

#include <optional>

#include "engine/platform/resources.hpp"

namespace vindle {

namespace {

struct CapacityList {
    std::vector<ObjectPoolCapacity> entries;
};

void from_json(const eng::Json& json, CapacityList& list) {
    eng::ExpectObject(json);
    const eng::Json* entries = eng::FindMember(json, "objectPoolCapacities");
    if (!entries)
        return;
    eng::ReadIn("objectPoolCapacities", [&] {
        if (!entries->is_array())
            throw eng::JsonError("expected a list, got " +
                                 std::string(eng::JsonTypeName(*entries)));
        list.entries.reserve(entries->size());
        for (std::size_t i = 0; i < entries->size(); ++i)
            list.entries.push_back(eng::ReadIn("[" + std::to_string(i) + "]", [&] {
                return (*entries)[i].get<ObjectPoolCapacity>();
            }));
    });
}

}  // namespace

int GetPoolCapacity(std::span<const ObjectPoolCapacity> capacities, std::string_view prefabName) {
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

void to_json(eng::Json& json, const ObjectPoolCapacity& entry) {
    json = eng::Json::object();
    json["prefabName"] = entry.prefabName;
    json["capacity"] = entry.capacity;
}

void from_json(const eng::Json& json, ObjectPoolCapacity& entry) {
    eng::ExpectObject(json);
    eng::ReadMember(json, "prefabName", entry.prefabName);
    eng::ReadMember(json, "capacity", entry.capacity);
    // A negative count would silently mean "none"; say so instead.
    if (entry.capacity < 0)
        eng::ReadIn("capacity", [&] {
            throw eng::JsonError("a capacity cannot be negative, got " +
                                 std::to_string(entry.capacity));
        });
}

}  // namespace vindle
