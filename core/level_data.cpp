#include "core/level_data.hpp"

#include <string>
#include <utility>

#include "engine/scene/transform.hpp"

namespace vindle {
namespace {

using eng::Json;

std::string ElementName(std::size_t index) {
    return "[" + std::to_string(index) + "]";
}

// A vector member as "x,y,z" text; missing or null keeps `out`.
void ReadVector(const Json& json, std::string_view member, eng::Vec3& out) {
    if (const Json* value = eng::FindMember(json, member)) {
        eng::ReadIn(member,
                    [&] { out = VindleUtils::GetFromString(eng::JsonAs<std::string>(*value)); });
    }
}

// A list member; missing or null leaves the list empty.
template <class T>
void ReadList(const Json& json, std::string_view member, std::vector<T>& out) {
    const Json* list = eng::FindMember(json, member);
    if (!list)
        return;
    eng::ReadIn(member, [&] {
        if (!list->is_array())
            throw eng::JsonError("expected a list, got " + std::string(eng::JsonTypeName(*list)));
        out.clear();
        out.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i)
            out.push_back(eng::ReadIn(ElementName(i), [&] { return eng::JsonAs<T>((*list)[i]); }));
    });
}

// Parameter tables are kept as they are, values of any kind; only their shape is checked.
void ReadParameters(const Json& json, ParameterTable& out) {
    if (const Json* table = eng::FindMember(json, "Parameters")) {
        eng::ReadIn("Parameters", [&] { eng::ExpectObject(*table); });
        out = *table;
    }
}

template <class T>
Json ListToJson(const std::vector<T>& list) {
    Json json = Json::array();
    for (const auto& item : list)
        json.push_back(item);
    return json;
}

std::string Dump(const Json& json, bool indented) {
    return json.dump(indented ? 2 : -1);
}

}  // namespace

LevelData LevelData::DefaultLevelData(std::string name, bool isChunk) {
    LevelData data;
    data.name = std::move(name);
    data.isChunk = isChunk;
    data.type = LevelType::SingleScreen;
    return data;
}

void TransformData::ApplyTransform(eng::Transform& transform, bool canBeScaled) const {
    transform.SetPosition({position.x, position.y, transform.Position().z});
    transform.SetEulerAngles(rotation);
    if (canBeScaled)
        transform.SetLocalScale(scale);
}

TransformData TransformData::GetFromTransform(const eng::Transform& transform) {
    TransformData data;
    data.position = transform.Position();
    data.scale = transform.LocalScale();
    data.rotation = transform.EulerAngles();
    return data;
}

void to_json(Json& json, const TransformData& data) {
    json = Json::object();
    json["Position"] = VindleUtils::SerializeVector(data.position);
    json["Scale"] = VindleUtils::SerializeVector(data.scale);
    json["Rotation"] = VindleUtils::SerializeVector(data.rotation);
}

void from_json(const Json& json, TransformData& data) {
    eng::ExpectObject(json);
    ReadVector(json, "Position", data.position);
    ReadVector(json, "Scale", data.scale);
    ReadVector(json, "Rotation", data.rotation);
}

void to_json(Json& json, const LevelObjectBehaviorData& data) {
    json = Json::object();
    json["BehaviorTarget"] = data.behaviorTarget ? Json(*data.behaviorTarget) : Json(nullptr);
    json["Name"] = data.name;
    json["Parameters"] = data.parameters;
}

void from_json(const Json& json, LevelObjectBehaviorData& data) {
    eng::ExpectObject(json);
    if (const Json* target = eng::FindMember(json, "BehaviorTarget"))
        data.behaviorTarget =
            eng::ReadIn("BehaviorTarget", [&] { return target->get<PairedTarget>(); });
    eng::ReadMember(json, "Name", data.name);
    ReadParameters(json, data.parameters);
}

void to_json(Json& json, const LevelObjectData& data) {
    json = Json::object();
    json["TransformData"] = data.transformData ? Json(*data.transformData) : Json(nullptr);
    json["Name"] = data.name;
    json["Behaviors"] = ListToJson(data.behaviors);
    json["Parameters"] = data.parameters;
    json["Category"] = data.category;
}

void from_json(const Json& json, LevelObjectData& data) {
    eng::ExpectObject(json);
    if (const Json* transform = eng::FindMember(json, "TransformData")) {
        data.transformData =
            eng::ReadIn("TransformData", [&] { return transform->get<TransformData>(); });
    }
    eng::ReadMember(json, "Name", data.name);
    ReadList(json, "Behaviors", data.behaviors);
    ReadParameters(json, data.parameters);
    eng::ReadMember(json, "Category", data.category);
}

void to_json(Json& json, const LevelData& data) {
    json = Json::object();
    json["Type"] = data.type;
    json["Name"] = data.name;
    json["IsChunk"] = data.isChunk;
    json["Difficulty"] = data.difficulty;
    json["IsTutorial"] = data.isTutorial;
    json["TutorialType"] = data.tutorialType;
    json["LevelObjects"] = ListToJson(data.levelObjects);
    json["Boosters"] = data.boosters;
}

void from_json(const Json& json, LevelData& data) {
    eng::ExpectObject(json);
    eng::ReadMember(json, "Type", data.type);
    eng::ReadMember(json, "Name", data.name);
    eng::ReadMember(json, "IsChunk", data.isChunk);
    eng::ReadMember(json, "Difficulty", data.difficulty);
    eng::ReadMember(json, "IsTutorial", data.isTutorial);
    eng::ReadMember(json, "TutorialType", data.tutorialType);
    ReadList(json, "LevelObjects", data.levelObjects);
    eng::ReadMember(json, "Boosters", data.boosters);
}

void to_json(Json& json, const LevelListData& data) {
    json = Json::object();
    json["LevelOrder"] = ListToJson(data.levelOrder);
}

void from_json(const Json& json, LevelListData& data) {
    eng::ExpectObject(json);
    ReadList(json, "LevelOrder", data.levelOrder);
}

void to_json(Json& json, const ChunkManifestData& data) {
    Json table = Json::object();
    for (const auto& entry : data.chunkDifficultyTable)
        table[entry.name] = entry.difficulty;
    json = Json::object();
    json["ChunkDifficultyTable"] = std::move(table);
}

void from_json(const Json& json, ChunkManifestData& data) {
    eng::ExpectObject(json);
    const Json* table = eng::FindMember(json, "ChunkDifficultyTable");
    if (!table)
        return;
    eng::ReadIn("ChunkDifficultyTable", [&] {
        eng::ExpectObject(*table);
        data.chunkDifficultyTable.clear();
        for (auto it = table->begin(); it != table->end(); ++it) {
            data.chunkDifficultyTable.push_back(
                {it.key(), eng::ReadIn(it.key(), [&] { return it->get<ChunkDifficulty>(); })});
        }
    });
}

LevelData ReadLevelData(std::string_view json, std::string_view source) {
    return eng::ReadJsonText<LevelData>(json, source);
}

std::string WriteLevelData(const LevelData& data, bool indented) {
    return Dump(Json(data), indented);
}

LevelListData ReadLevelListData(std::string_view json, std::string_view source) {
    return eng::ReadJsonText<LevelListData>(json, source);
}

std::string WriteLevelListData(const LevelListData& data, bool indented) {
    return Dump(Json(data), indented);
}

ChunkManifestData ReadChunkManifestData(std::string_view json, std::string_view source) {
    return eng::ReadJsonText<ChunkManifestData>(json, source);
}

std::string WriteChunkManifestData(const ChunkManifestData& data, bool indented) {
    return Dump(Json(data), indented);
}

}  // namespace vindle
