#include "core/global_game_data.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"

namespace vindle {
namespace {

using eng::Json;

// Where a record sits, for warnings: the file and the members leading to it.
struct Where {
    std::string_view file;
    std::string path;

    Where In(std::string_view member) const {
        return {file, path.empty() ? std::string(member) : path + "." + std::string(member)};
    }
    std::string Text() const {
        return path.empty() ? std::string(file) : std::string(file) + ": " + path;
    }
};

// Reads a record's members by its table, nested records first reporting their own, then
// reports whatever else the object holds: an unknown member is almost always a typo, and a
// typo silently leaves a value at 0.
template <eng::HasMembers Record>
void Read(const Json& json, const Where& where, Record& record) {
    eng::ExpectObject(json);
    eng::ForEachMember(Record::kMembers, [&](const auto& member) {
        const Json* value = eng::FindMember(json, member.name);
        if (!value)
            return;
        eng::ReadIn(member.name, [&] {
            using Value = typename std::remove_cvref_t<decltype(member)>::ValueType;
            if constexpr (eng::HasMembers<Value>)
                Read(*value, where.In(member.name), member.Of(record));
            else
                member.Read(*value, record);
        });
    });
    constexpr auto known = eng::MemberNames(Record::kMembers);
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            eng::Log::Warning("{}: unknown member \"{}\" is ignored", where.Text(), it.key());
    }
}

}  // namespace

Json CurveForm::Write(const eng::AnimationCurve& curve) {
    return curve.ToJson();
}

void CurveForm::Read(const Json& json, eng::AnimationCurve& out) {
    auto curve = eng::AnimationCurve::FromJson(json);
    if (!curve)
        throw eng::JsonError("expected a list of curve keys");
    out = *std::move(curve);
}

GlobalGameData ReadGlobalGameData(std::string_view jsonText, std::string_view fileName) {
    try {
        const Json json = eng::ParseJson(jsonText, fileName);
        GlobalGameData data;
        Read(json, Where{fileName, {}}, data);
        return data;
    } catch (...) {
        eng::RethrowInDocument(fileName);
    }
}

GlobalGameData LoadGlobalGameData() {
    std::string fileName = std::string(kGlobalGameDataResource) + ".json";
    auto text = eng::Resources::LoadText(kGlobalGameDataResource);
    if (!text)
        throw eng::JsonError({}, "the tuning data is missing", fileName);
    return ReadGlobalGameData(*text, fileName);
}

}  // namespace vindle
