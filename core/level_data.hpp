#pragma once
// The records of the level files: one level (or endless chunk) with its placed objects, the
// level order of a pack, and the chunk manifest. Written by the level editor, read at play.
//
// JSON form: members by name, written in the order declared below and read in any order; a
// missing member keeps its default; enumerations by name, and only values that have one;
// vectors as "x,y,z" texts; no behaviours as null (an empty list reads the same).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/authored_limits.hpp"
#include "core/booster_collection.hpp"
#include "core/vindle_utils.hpp"
#include "engine/core/json.hpp"
#include "engine/core/json_members.hpp"
#include "engine/core/math.hpp"

namespace vindle {

enum class LevelType : int {
    MultiScreen = 0,   ///< a tall level the camera scrolls
    SingleScreen = 1,  ///< fits one screen
};
enum class ChunkDifficulty : int { Beginner = 0, Easy = 1, Medium = 2, Hard = 3 };
enum class TutorialType : int { Movement = 0, Magnet = 1, Hammer = 2, Blockers = 3, Slingshot = 4 };
/// Which end of a paired object a behaviour goes on.
enum class PairedTarget : int { First = 0, Second = 1 };

}  // namespace vindle

template <>
struct eng::EnumNames<vindle::LevelType> {
    using enum vindle::LevelType;
    static constexpr std::string_view typeName = "LevelType";
    static constexpr eng::EnumEntry<vindle::LevelType> entries[] = {
        {MultiScreen, "MultiScreen"},
        {SingleScreen, "SingleScreen"},
    };
};

template <>
struct eng::EnumNames<vindle::ChunkDifficulty> {
    using enum vindle::ChunkDifficulty;
    static constexpr std::string_view typeName = "ChunkDifficulty";
    static constexpr eng::EnumEntry<vindle::ChunkDifficulty> entries[] = {
        {Beginner, "Beginner"},
        {Easy, "Easy"},
        {Medium, "Medium"},
        {Hard, "Hard"},
    };
};

template <>
struct eng::EnumNames<vindle::TutorialType> {
    using enum vindle::TutorialType;
    static constexpr std::string_view typeName = "TutorialType";
    static constexpr eng::EnumEntry<vindle::TutorialType> entries[] = {
        {Movement, "Movement"}, {Magnet, "Magnet"},       {Hammer, "Hammer"},
        {Blockers, "Blockers"}, {Slingshot, "Slingshot"},
    };
};

template <>
struct eng::EnumNames<vindle::PairedTarget> {
    using enum vindle::PairedTarget;
    static constexpr std::string_view typeName = "PairedTarget";
    static constexpr eng::EnumEntry<vindle::PairedTarget> entries[] = {
        {First, "First"},
        {Second, "Second"},
    };
};

namespace eng {
class Transform;
}

namespace vindle {

/// The member form of a vector in level files: "x,y,z" text (VindleUtils::SerializeVector),
/// read back from "x,y" or "x,y,z".
struct VectorTextForm {
    static eng::Json Write(eng::Vec3 value);
    static void Read(const eng::Json& json, eng::Vec3& out);
    static void ReadText(eng::JsonCursor& cursor, eng::Vec3& out);
};

/// VectorTextForm with each part within +-Bound::kLimit (AuthoredLimits).
template <class Bound>
struct BoundedVectorTextForm : VectorTextForm {
    static void Read(const eng::Json& json, eng::Vec3& out) {
        VectorTextForm::Read(json, out);
        CheckParts(out);
    }
    static void ReadText(eng::JsonCursor& cursor, eng::Vec3& out) {
        VectorTextForm::ReadText(cursor, out);
        CheckParts(out);
    }

private:
    static void CheckParts(eng::Vec3 value) {
        for (float part : {value.x, value.y, value.z})
            eng::CheckRange(part, -Bound::kLimit, Bound::kLimit);
    }
};
struct CoordinateBound {
    static constexpr float kLimit = AuthoredLimits::kMaxCoordinate;
};
struct ScaleBound {
    static constexpr float kLimit = AuthoredLimits::kMaxScale;
};

/// Placement of an object. The z of `position` is stored but never applied: an object keeps
/// the depth of its template.
struct TransformData {
    eng::Vec3 position;
    /// A missing or null scale reads as 1, not 0: a zero scale would make the object vanish.
    eng::Vec3 scale = eng::Vec3::One();
    /// Euler angles in degrees, each in [0, 360) when captured.
    eng::Vec3 rotation;

    /// World x and y from the record (the transform keeps its own z), the world rotation from
    /// the angles, and the local scale only when `canBeScaled`.
    void ApplyTransform(eng::Transform& transform, bool canBeScaled) const;
    /// The transform's world position, its world rotation as angles in [0, 360) and its local
    /// scale.
    static TransformData GetFromTransform(const eng::Transform& transform);

    static constexpr auto kMembers = eng::Members(
        eng::Member<BoundedVectorTextForm<CoordinateBound>>("Position", &TransformData::position),
        eng::Member<BoundedVectorTextForm<ScaleBound>>("Scale", &TransformData::scale),
        eng::Member<BoundedVectorTextForm<CoordinateBound>>("Rotation", &TransformData::rotation));
};

struct LevelObjectBehaviorData {
    /// None: the behaviour goes on the object itself; otherwise on that end of a paired object.
    std::optional<PairedTarget> behaviorTarget;
    /// Full type name, "Gameplay.LevelObjectBehaviors.MovementBehavior".
    std::string name;
    ParameterTable parameters;

    static constexpr auto kMembers = eng::Members(
        eng::Member("BehaviorTarget", &LevelObjectBehaviorData::behaviorTarget),
        eng::Member("Name", &LevelObjectBehaviorData::name),
        eng::Member<eng::JsonObjectForm>("Parameters", &LevelObjectBehaviorData::parameters));
};

struct LevelObjectData {
    /// None: the object is never moved by a reset.
    std::optional<vindle::TransformData> transformData;
    /// Template name: "Coin", "Laser", "Key".
    std::string name;
    std::vector<LevelObjectBehaviorData> behaviors;
    ParameterTable parameters;
    /// Template folder: "Holes", "Items", "Obstacles" or empty.
    std::string category;

    static constexpr auto kMembers =
        eng::Members(eng::Member("TransformData", &LevelObjectData::transformData),
                     eng::Member("Name", &LevelObjectData::name),
                     // None is stored as null, as for the parameters and the target.
                     eng::Member<eng::NullWhenEmptyForm<eng::BoundedListForm<
                         eng::JsonForm<LevelObjectBehaviorData>, AuthoredLimits::kMaxBehaviors>>>(
                         "Behaviors", &LevelObjectData::behaviors),
                     eng::Member<eng::JsonObjectForm>("Parameters", &LevelObjectData::parameters),
                     eng::Member("Category", &LevelObjectData::category));
};

/// What a built level hands out about its file.
class IReadOnlyLevelData {
public:
    virtual ~IReadOnlyLevelData() = default;

    virtual const std::string& Name() const = 0;
    virtual LevelType Type() const = 0;
    virtual const std::vector<LevelObjectData>& LevelObjects() const = 0;
    virtual const BoosterCollection& Boosters() const = 0;
    virtual bool IsChunk() const = 0;
    virtual ChunkDifficulty Difficulty() const = 0;
    virtual bool IsTutorial() const = 0;
    virtual vindle::TutorialType TutorialType() const = 0;

protected:
    IReadOnlyLevelData() = default;
    IReadOnlyLevelData(const IReadOnlyLevelData&) = default;
    IReadOnlyLevelData& operator=(const IReadOnlyLevelData&) = default;
};

/// One level file.
struct LevelData final : IReadOnlyLevelData {
    LevelType type = LevelType::MultiScreen;
    /// Equals the file name without ending and the entry in the level order file.
    std::string name;
    bool isChunk = false;
    ChunkDifficulty difficulty = ChunkDifficulty::Beginner;  ///< meaningful for chunks
    bool isTutorial = false;
    vindle::TutorialType tutorialType = vindle::TutorialType::Movement;  ///< when isTutorial
    /// In build order.
    std::vector<LevelObjectData> levelObjects;
    /// Kept with the file; play never reads it.
    BoosterCollection boosters;

    static constexpr auto kMembers = eng::Members(
        eng::Member("Type", &LevelData::type), eng::Member("Name", &LevelData::name),
        eng::Member("IsChunk", &LevelData::isChunk),
        eng::Member("Difficulty", &LevelData::difficulty),
        eng::Member("IsTutorial", &LevelData::isTutorial),
        eng::Member("TutorialType", &LevelData::tutorialType),
        eng::Member<
            eng::BoundedListForm<eng::JsonForm<LevelObjectData>, AuthoredLimits::kMaxLevelObjects>>(
            "LevelObjects", &LevelData::levelObjects),
        eng::Member("Boosters", &LevelData::boosters));

    /// The record of a new level in the editor: one screen, nothing placed.
    static LevelData DefaultLevelData(std::string name, bool isChunk);

    const std::string& Name() const override { return name; }
    LevelType Type() const override { return type; }
    const std::vector<LevelObjectData>& LevelObjects() const override { return levelObjects; }
    const BoosterCollection& Boosters() const override { return boosters; }
    bool IsChunk() const override { return isChunk; }
    ChunkDifficulty Difficulty() const override { return difficulty; }
    bool IsTutorial() const override { return isTutorial; }
    vindle::TutorialType TutorialType() const override { return tutorialType; }
};

/// One level order file: the level names of a pack in play order.
struct LevelListData {
    std::vector<std::string> levelOrder;

    static constexpr auto kMembers = eng::Members(
        eng::Member<eng::BoundedListForm<eng::JsonForm<std::string>, AuthoredLimits::kMaxLevels>>(
            "LevelOrder", &LevelListData::levelOrder));
};

struct ChunkManifestEntry {
    std::string name;
    ChunkDifficulty difficulty = ChunkDifficulty::Beginner;
};

/// The member form of the chunk table: one object member per chunk, its name to its
/// difficulty, in the order of the file.
struct ChunkDifficultyTableForm {
    static eng::Json Write(const std::vector<ChunkManifestEntry>& table);
    static void Read(const eng::Json& json, std::vector<ChunkManifestEntry>& out);
};

/// The chunk manifest file: every chunk's difficulty, in the order of the file.
struct ChunkManifestData {
    std::vector<ChunkManifestEntry> chunkDifficultyTable;

    static constexpr auto kMembers = eng::Members(eng::Member<ChunkDifficultyTableForm>(
        "ChunkDifficultyTable", &ChunkManifestData::chunkDifficultyTable));
};

// Reading and writing whole files. Readers throw eng::JsonError naming the member at fault,
// for malformed text, a member of the wrong kind, an unknown enumeration name or a vector text
// that is not "x,y" or "x,y,z" of finite numbers. Writers indent by two spaces when asked and
// throw eng::JsonError naming the member for a vector that is not finite, which no reader takes
// back.

/// `source` names the file in errors.
LevelData ReadLevelData(std::string_view json, std::string_view source = "level file");
std::string WriteLevelData(const LevelData& data, bool indented);

LevelListData ReadLevelListData(std::string_view json,
                                std::string_view source = "level order file");
std::string WriteLevelListData(const LevelListData& data, bool indented);

ChunkManifestData ReadChunkManifestData(std::string_view json,
                                        std::string_view source = "chunk manifest");
std::string WriteChunkManifestData(const ChunkManifestData& data, bool indented);

}  // namespace vindle
