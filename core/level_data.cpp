/*
 * Converts level, level list and chunk manifest records to and from JSON text, and carries
 * placement between TransformData and scene transforms. Writers build a whole Json value first and
 * then dump it. The two forms define how single members look in JSON: a vector is one string, and
 * the chunk difficulty table is an object keyed by chunk name.
 */
#include "core/level_data.hpp"

#include <string>
#include <utility>

#include "engine/scene/transform.hpp"

namespace vindle {
namespace {

using eng::Json;

std::string Dump(const Json& json, bool indented) {
    return eng::DumpJson(json, indented ? 2 : -1);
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
    // Only x and y come from the data; the transform keeps its own z, so applying a placement does
    // not change its depth.
    transform.SetPosition({position.x, position.y, transform.Position().z});
    transform.SetEulerAngles(rotation);
    if (canBeScaled)
        transform.SetLocalScale(scale);
}

TransformData TransformData::GetFromTransform(const eng::Transform& transform) {
    TransformData data;
    // Takes the same position, Euler angles and local scale that ApplyTransform sets, so a
    // placement survives the round trip except for z.
    data.position = transform.Position();
    data.scale = transform.LocalScale();
    data.rotation = transform.EulerAngles();
    return data;
}

Json VectorTextForm::Write(eng::Vec3 value) {
    return VindleUtils::SerializeVector(value);
}

void VectorTextForm::Read(const Json& json, eng::Vec3& out) {
    out = VindleUtils::GetFromString(eng::JsonAs<std::string>(json));
}

// Parses with the same GetFromString as Read, so a vector means the same whether it comes from a
// Json value or a cursor.
void VectorTextForm::ReadText(eng::JsonCursor& cursor, eng::Vec3& out) {
    out = VindleUtils::GetFromString(cursor.String());
}

Json ChunkDifficultyTableForm::Write(const std::vector<ChunkManifestEntry>& table) {
    // Starts as an object so that an empty table still passes the ExpectObject check in Read.
    Json json = Json::object();
    // Names become keys, so of two entries with the same name only the later difficulty is
    // written.
    for (const auto& entry : table)
        json[entry.name] = entry.difficulty;
    return json;
}

void ChunkDifficultyTableForm::Read(const Json& json, std::vector<ChunkManifestEntry>& out) {
    eng::ExpectObject(json);
    // Checked before `out` is touched: a table over the limit throws and leaves the old entries,
    // while one exactly at the limit is read.
    if (json.size() > AuthoredLimits::kMaxLevels)
        throw eng::JsonError("a table of " + std::to_string(json.size()) +
                             " entries is longer than the limit of " +
                             std::to_string(AuthoredLimits::kMaxLevels));
    out.clear();
    // A difficulty that fails to convert throws from here, with the entries before it already in
    // `out`.
    for (auto it = json.begin(); it != json.end(); ++it)
        out.push_back(
            {it.key(), eng::ReadIn(it.key(), [&] { return it->get<ChunkDifficulty>(); })});
}

LevelData ReadLevelData(std::string_view json, std::string_view source) {
    return eng::ReadJsonTextDirect<LevelData>(json, source);
}

std::string WriteLevelData(const LevelData& data, bool indented) {
    return Dump(Json(data), indented);
}

LevelListData ReadLevelListData(std::string_view json, std::string_view source) {
    return eng::ReadJsonTextDirect<LevelListData>(json, source);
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
