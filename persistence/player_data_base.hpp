#pragma once
// PlayerDataBase: base of every saved record. It carries the time stamp, the members a newer
// version of the game wrote that this one does not know (kept and written back, so an older
// build never strips them), and the three hooks the record model calls.
//
// The JSON form: the record's declared members in order, then "SaveTime", then the undeclared
// members in the order they were read. Absent optional members are written as null, and null
// reads back as absent. A record declares its members as a table (eng::Members) and derives
// from PlayerData<itself>, which reads and writes them from it.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/json.hpp"
#include "engine/core/json_members.hpp"
#include "persistence/date_time_offset.hpp"

namespace vindle::tallow {

class PlayerDataBase {
public:
    virtual ~PlayerDataBase() = default;

    /// When the record was last stamped; compared as an instant.
    DateTimeOffset saveTime;
    /// Undeclared top-level members (a JSON object); absent until a read finds one.
    std::optional<eng::Json> extraData;

    virtual void OnPostLoad() {}
    virtual void OnPostSave() {}
    virtual void OnPreSave() {}

    eng::Json ToJson() const;
    /// Throws eng::JsonError when `json` is not an object or a declared member is malformed.
    void ReadJson(const eng::Json& json);

protected:
    PlayerDataBase() = default;
    PlayerDataBase(const PlayerDataBase&) = default;
    PlayerDataBase& operator=(const PlayerDataBase&) = default;
    PlayerDataBase(PlayerDataBase&&) = default;
    PlayerDataBase& operator=(PlayerDataBase&&) = default;

    /// The record's own members, in their saved order.
    virtual std::span<const std::string_view> DeclaredMembers() const = 0;
    virtual void WriteMembers(eng::Json& out) const = 0;
    virtual void ReadMembers(const eng::Json& in) = 0;
};

/// Base of a saved record whose declared members are its table, `Derived::kMembers`.
template <class Derived>
class PlayerData : public PlayerDataBase {
public:
    /// A new record: every member with a default set to it, stamped now, no undeclared members.
    static std::shared_ptr<Derived> NewRecord() {
        auto record = std::make_shared<Derived>();
        eng::ApplyDefaults(*record, Derived::kMembers);
        record->saveTime = SaveClock::Now();
        record->extraData = eng::Json::object();
        return record;
    }

protected:
    std::span<const std::string_view> DeclaredMembers() const override {
        static constexpr auto names = eng::MemberNames(Derived::kMembers);
        return names;
    }
    void WriteMembers(eng::Json& out) const override {
        eng::WriteMembers(out, static_cast<const Derived&>(*this), Derived::kMembers);
    }
    void ReadMembers(const eng::Json& in) override {
        eng::ReadMembers(in, static_cast<Derived&>(*this), Derived::kMembers);
    }
};

template <class T>
concept SavedRecord = std::is_base_of_v<PlayerDataBase, T> && std::is_default_constructible_v<T>;

/// Records deeper than this are refused on read: our writer recurses, and a stored text is
/// outside input. The limit of every JSON the game reads.
inline constexpr int kMaxRecordDepth = eng::kMaxJsonDepth;

/// Parses text as JSON (eng::ParseJson: a leading byte-order mark is skipped). Throws
/// eng::JsonError naming `source` for malformed text or nesting beyond kMaxRecordDepth.
eng::Json ParseRecordJson(std::string_view text, std::string_view source);

/// Compact or indented by two spaces. Text that is not valid UTF-8 is written with U+FFFD so
/// that a save never fails over it.
std::string DumpRecordJson(const eng::Json& json, bool indented);

template <SavedRecord T>
std::string SerializeRecord(const T& record, bool indented) {
    return DumpRecordJson(record.ToJson(), indented);
}

/// The record a text holds, or nullptr when the text is JSON null (a record that parses to
/// nothing). No hook runs. Throws eng::JsonError for anything that is not a record.
template <SavedRecord T>
std::shared_ptr<T> ParseRecord(std::string_view text, std::string_view source) {
    const eng::Json json = ParseRecordJson(text, source);
    if (json.is_null())
        return nullptr;
    auto record = std::make_shared<T>();
    try {
        record->ReadJson(json);
    } catch (...) {
        eng::RethrowInDocument(source);
    }
    return record;
}

// Member helpers for records.

/// A float as the shortest text that reads back to it ("0.1", not 0.10000000149011612);
/// NaN and the infinities as the strings "NaN", "Infinity" and "-Infinity".
eng::Json FloatToJson(float value);
/// Reads what FloatToJson writes, and any number in float range.
float FloatFromJson(const eng::Json& json);

/// The member form of a saved float: FloatToJson and FloatFromJson.
struct FloatForm {
    static eng::Json Write(float value) { return FloatToJson(value); }
    static void Read(const eng::Json& json, float& out) { out = FloatFromJson(json); }
};

}  // namespace vindle::tallow
