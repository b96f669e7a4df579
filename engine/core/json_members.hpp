#pragma once
// A record's stored members, declared once as a table in the record itself:
//
//   struct BallData {
//       float mass = 1;
//       std::vector<int> steps;
//       std::optional<Vec3> target;
//
//       static constexpr auto kMembers = eng::Members(
//           eng::Member("Mass", &BallData::mass),
//           eng::Member("Steps", &BallData::steps),
//           eng::Member<VectorText>("Target", &BallData::target));
//   };
//
// The table is the one list of the record's stored form: the member names in written order
// and, per member, its form (how the value is written and read; chosen from the value's type
// unless named). From it a record reads and writes itself as JSON (WriteMembers, ReadMembers;
// a record with a table also converts with eng::Json like any value, and nests in other
// records, lists and optionals), and code of the record's owner walks it for its own purposes
// (ForEachMember): each member can carry the owner's columns (merge rules, say) and a default.
//
// Reading: members in any order; a missing or null member keeps the record's value; members
// the table does not name are left to the caller (MemberNames says which are declared). Every
// error is a JsonError whose path names the member: "LevelObjects[3].Position: ...".
//
// A form is a type with `static Json Write(const V&)` and `static void Read(const Json&, V&)`.
// The default form (JsonForm) covers bool, integers, floats, text, enumerations with EnumNames,
// records with a table, std::vector and std::optional of those, and eng::Json kept as it is.
// A form may also read straight from text (`static void ReadText(JsonCursor&, V&)`, see
// engine/core/json_text.hpp); a record whose forms all do reads through ReadJsonTextDirect
// without a tree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/json_text.hpp"

namespace eng {

template <class V>
struct JsonForm;

/// No columns of the owner's.
struct NoColumns {};
/// No default: the record's own initial value stands.
struct NoDefault {};

/// One stored member: made by eng::Member, kept in a table made by eng::Members.
template <class Form, class Record, class Value, class Columns, class DefaultValue>
struct MemberOf {
    using RecordType = Record;
    using ValueType = Value;
    using FormType = Form;

    std::string_view name;
    Value Record::*field;
    /// The owner's own data about this member; the engine never reads it.
    Columns columns;
    DefaultValue defaultValue;

    static constexpr bool kHasDefault = !std::is_same_v<DefaultValue, NoDefault>;

    constexpr Value& Of(Record& record) const { return record.*field; }
    constexpr const Value& Of(const Record& record) const { return record.*field; }

    /// The same member with a default: a value that converts to the member's type, or a
    /// function returning one (for values no constant can hold, such as a list).
    template <class D>
    constexpr MemberOf<Form, Record, Value, Columns, D> Default(D value) const {
        return {name, field, columns, value};
    }

    Value MakeDefault() const requires kHasDefault {
        if constexpr (std::is_invocable_v<const DefaultValue&>)
            return Value(defaultValue());
        else
            return Value(defaultValue);
    }

    Json Write(const Record& record) const { return Form::Write(Of(record)); }
    void Read(const Json& json, Record& record) const { Form::Read(json, Of(record)); }
};

/// A member stored under `name`, in the form `Form` (by default the one its type has), with the
/// owner's `columns`.
template <class Form = void, class Record, class Value, class Columns = NoColumns>
constexpr auto Member(std::string_view name, Value Record::*field, Columns columns = {}) {
    using F = std::conditional_t<std::is_void_v<Form>, JsonForm<Value>, Form>;
    return MemberOf<F, Record, Value, Columns, NoDefault>{name, field, columns, {}};
}

template <class... M>
struct MemberTable {
    std::tuple<M...> members;
    static constexpr std::size_t kSize = sizeof...(M);
    /// Every member's form reads straight from text.
    static constexpr bool kReadsText =
        (TextForm<typename M::FormType, typename M::ValueType> && ...);
};

/// The table of a record's members, in their written order.
template <class... M>
constexpr MemberTable<M...> Members(M... members) {
    return {{members...}};
}

namespace detail {
template <class T>
inline constexpr bool kIsMemberTable = false;
template <class... M>
inline constexpr bool kIsMemberTable<MemberTable<M...>> = true;
}  // namespace detail

/// A record that declares `static constexpr auto kMembers = eng::Members(...)`.
template <class T>
concept HasMembers = requires {
    T::kMembers;
}
&&detail::kIsMemberTable<std::remove_cvref_t<decltype(T::kMembers)>>;

/// Calls `visit(member)` for each member in table order.
template <class... M, class F>
constexpr void ForEachMember(const MemberTable<M...>& table, F&& visit) {
    std::apply([&](const M&... member) { (visit(member), ...); }, table.members);
}

template <class... M>
constexpr std::array<std::string_view, sizeof...(M)> MemberNames(const MemberTable<M...>& table) {
    return std::apply([](const M&... member) { return std::array{member.name...}; }, table.members);
}

/// Sets every member that has a default to it.
template <class Record, class... M>
void ApplyDefaults(Record& record, const MemberTable<M...>& table) {
    ForEachMember(table, [&](const auto& member) {
        if constexpr (std::remove_cvref_t<decltype(member)>::kHasDefault)
            member.Of(record) = member.MakeDefault();
    });
}

/// The members in table order into `out`, an object. A value that cannot be written (a number
/// that is not finite) throws a JsonError naming the member, as a reader would.
template <class Record, class... M>
void WriteMembers(Json& out, const Record& record, const MemberTable<M...>& table) {
    ForEachMember(table, [&](const auto& member) {
        out[std::string(member.name)] = ReadIn(member.name, [&] { return member.Write(record); });
    });
}

/// Every member `in` holds, not null, into the record; `in` is an object.
template <class Record, class... M>
void ReadMembers(const Json& in, Record& record, const MemberTable<M...>& table) {
    ForEachMember(table, [&](const auto& member) {
        if (const Json* value = FindMember(in, member.name))
            ReadIn(member.name, [&] { member.Read(*value, record); });
    });
}

// ---------------------------------------------------------------------------------------------
// Forms.

/// A list, each element in `ElementForm`. Reading replaces the whole list; an element's error
/// names its index.
template <class ElementForm>
struct ListForm {
    template <class T>
    static Json Write(const std::vector<T>& list) {
        Json out = Json::array();
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back(
                ReadIn("[" + std::to_string(i) + "]", [&] { return ElementForm::Write(list[i]); }));
        return out;
    }
    template <class T>
    static void Read(const Json& json, std::vector<T>& out) {
        if (!json.is_array())
            throw JsonError("expected a list, got " + std::string(JsonTypeName(json)));
        std::vector<T> list;
        list.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            T element{};
            try {
                ElementForm::Read(json[i], element);
            } catch (...) {
                RethrowIn("[" + std::to_string(i) + "]");
            }
            list.push_back(std::move(element));
        }
        out = std::move(list);
    }
    template <class T>
    static void ReadText(
        JsonCursor& cursor, std::vector<T>& out,
        std::size_t maxSize = static_cast<std::size_t>(-1)) requires TextForm<ElementForm, T> {
        cursor.Expect('[');
        std::vector<T> list;
        if (!cursor.Take(']')) {
            do {
                if (list.size() == maxSize)
                    throw JsonCursor::GiveWay{};
                ElementForm::ReadText(cursor, list.emplace_back());
            } while (cursor.Take(','));
            cursor.Expect(']');
        }
        out = std::move(list);
    }
};

/// A list of at most `MaxSize` elements: a longer one is refused before any element is read,
/// so a file cannot ask for more than the game can hold.
template <class ElementForm, std::size_t MaxSize>
struct BoundedListForm : ListForm<ElementForm> {
    template <class T>
    static void Read(const Json& json, std::vector<T>& out) {
        if (json.is_array() && json.size() > MaxSize)
            throw JsonError("a list of " + std::to_string(json.size()) +
                            " entries is longer than the limit of " + std::to_string(MaxSize));
        ListForm<ElementForm>::Read(json, out);
    }
    template <class T>
    static void ReadText(JsonCursor& cursor,
                         std::vector<T>& out) requires TextForm<ElementForm, T> {
        ListForm<ElementForm>::ReadText(cursor, out, MaxSize);
    }
};

/// A list written as null when it is empty (null and [] both read as empty).
template <class ListF>
struct NullWhenEmptyForm : ListF {
    template <class T>
    static Json Write(const std::vector<T>& list) {
        return list.empty() ? Json(nullptr) : ListF::Write(list);
    }
};

/// An optional value: null when absent, else the value in `ValueForm`.
template <class ValueForm>
struct OptionalForm {
    template <class T>
    static Json Write(const std::optional<T>& value) {
        return value ? ValueForm::Write(*value) : Json(nullptr);
    }
    template <class T>
    static void Read(const Json& json, std::optional<T>& out) {
        if (json.is_null()) {
            out.reset();
            return;
        }
        T value{};
        ValueForm::Read(json, value);
        out = std::move(value);
    }
    template <class T>
    static void ReadText(JsonCursor& cursor,
                         std::optional<T>& out) requires TextForm<ValueForm, T> {
        if (cursor.TakeNull()) {
            out.reset();
            return;
        }
        T value{};
        ValueForm::ReadText(cursor, value);
        out = std::move(value);
    }
};

/// A record with a table, as an object.
template <HasMembers Record>
struct RecordForm {
    static Json Write(const Record& record) {
        Json out = Json::object();
        WriteMembers(out, record, Record::kMembers);
        return out;
    }
    static void Read(const Json& json, Record& record) {
        ExpectObject(json);
        ReadMembers(json, record, Record::kMembers);
    }
    // As Read does: a null member keeps the record's value. A member named twice (the tree
    // keeps the last) or one the table does not name gives way to the tree.
    static void ReadText(JsonCursor& cursor, Record& record) requires
        std::remove_cvref_t<decltype(Record::kMembers)>::kReadsText {
        static_assert(std::remove_cvref_t<decltype(Record::kMembers)>::kSize <= 64);
        cursor.Expect('{');
        if (cursor.Take('}'))
            return;
        std::uint64_t seen = 0;
        do {
            const std::string_view key = cursor.String();
            cursor.Expect(':');
            std::uint64_t bit = 1;
            bool known = false;
            ForEachMember(Record::kMembers, [&](const auto& member) {
                if (known || member.name != key) {
                    bit <<= 1;
                    return;
                }
                known = true;
                if (seen & bit)
                    throw JsonCursor::GiveWay{};
                seen |= bit;
                if (!cursor.TakeNull())
                    std::remove_cvref_t<decltype(member)>::FormType::ReadText(cursor,
                                                                              member.Of(record));
            });
            if (!known)
                throw JsonCursor::GiveWay{};
        } while (cursor.Take(','));
        cursor.Expect('}');
    }
};

/// An object kept as it is, whatever it holds (null writes as null).
struct JsonObjectForm {
    static Json Write(const Json& value) { return value; }
    static void Read(const Json& json, Json& out) {
        ExpectObject(json);
        out = json;
    }
    /// Objects of texts, true, false and null only; nested values give way to the tree.
    static void ReadText(JsonCursor& cursor, Json& out) {
        cursor.Expect('{');
        Json object = Json::object();
        if (!cursor.Take('}')) {
            do {
                std::string key(cursor.String());
                cursor.Expect(':');
                // As the tree does: a repeated member keeps its place and takes the last value.
                object[std::move(key)] = cursor.Scalar();
            } while (cursor.Take(','));
            cursor.Expect('}');
        }
        out = std::move(object);
    }
};

/// Scalars and enumerations through JsonAs (strict), anything else as nlohmann converts it.
template <class V>
struct JsonForm {
    static Json Write(const V& value) { return Json(value); }
    static void Read(const Json& json, V& out) { out = JsonAs<V>(json); }
    /// Flags, whole numbers, texts and enumerations by name; the rest give way to the tree.
    static void ReadText(JsonCursor& cursor, V& out) requires(std::is_integral_v<V> ||
                                                              std::is_same_v<V, std::string> ||
                                                              NamedEnum<V>) {
        if constexpr (std::is_same_v<V, bool>) {
            out = cursor.Bool();
        } else if constexpr (std::is_integral_v<V>) {
            const std::int64_t value = cursor.Integer();
            if (!std::in_range<V>(value))
                throw JsonCursor::GiveWay{};
            out = static_cast<V>(value);
        } else if constexpr (std::is_same_v<V, std::string>) {
            out = std::string(cursor.String());
        } else {
            const std::optional<V> value = EnumFromString<V>(cursor.String());
            if (!value)
                throw JsonCursor::GiveWay{};
            out = *value;
        }
    }
};

template <HasMembers Record>
struct JsonForm<Record> : RecordForm<Record> {};

template <class T>
struct JsonForm<std::vector<T>> : ListForm<JsonForm<T>> {};

template <class T>
struct JsonForm<std::optional<T>> : OptionalForm<JsonForm<T>> {};

/// A T straight from plain text (see engine/core/json_text.hpp); none when the text needs the
/// tree reader, for what it holds or because it is not valid.
template <class T>
std::optional<T> ReadPlainJsonText(std::string_view text) {
    if constexpr (TextForm<JsonForm<T>, T>) {
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        try {
            JsonCursor cursor(text);
            std::optional<T> value(std::in_place);
            JsonForm<T>::ReadText(cursor, *value);
            if (cursor.AtEnd())
                return value;
        } catch (...) {
            // JsonCursor::GiveWay, or a form's own error: the tree reader says what is wrong.
        }
    }
    return std::nullopt;
}

/// Reads a T as ReadJsonText does, straight from the text when it is plain, through the tree
/// otherwise: the same record, the same errors, and quicker for files the game wrote.
template <class T>
T ReadJsonTextDirect(std::string_view text, std::string_view source) {
    if (std::optional<T> value = ReadPlainJsonText<T>(text))
        return std::move(*value);
    return ReadJsonText<T>(text, source);
}

}  // namespace eng

// Records with a table convert with eng::Json through it: Json(record), json.get<Record>().
template <eng::HasMembers Record>
struct nlohmann::adl_serializer<Record> {
    static void to_json(eng::Json& json, const Record& record) {
        json = eng::RecordForm<Record>::Write(record);
    }
    static void from_json(const eng::Json& json, Record& record) {
        eng::RecordForm<Record>::Read(json, record);
    }
};
