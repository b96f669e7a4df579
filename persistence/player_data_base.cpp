/*
 * Turns saved records into JSON and back, carrying undeclared members along so that a read
 * followed by a write keeps them. ToJson and ReadJson do the part common to all records and leave
 * the record's own members to its WriteMembers and ReadMembers, while DeclaredMembers tells
 * ReadJson which names are not left over. The float pair stores as strings the values that a JSON
 * number cannot express.
 */
#include "persistence/player_data_base.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace vindle::tallow {

namespace {

constexpr std::string_view kSaveTime = "SaveTime";

bool IsDeclared(std::span<const std::string_view> names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name)
            return true;
    // The time stamp is handled here and not by the record's own table, so without this it would
    // also be collected into extraData.
    return name == kSaveTime;
}

}  // namespace

eng::Json PlayerDataBase::ToJson() const {
    eng::Json out = eng::Json::object();
    WriteMembers(out);
    out[std::string(kSaveTime)] = saveTime.ToString();
    if (extraData && extraData->is_object()) {
        for (const auto& [name, value] : extraData->items()) {
            // A declared member always wins over a stray copy of its name.
            if (!out.contains(name))
                out[name] = value;
        }
    }
    return out;
}

// Members are read in place, so a malformed SaveTime throws after the record's own members have
// already changed. ParseRecord reads into a new object for each text.
void PlayerDataBase::ReadJson(const eng::Json& json) {
    eng::ExpectObject(json);
    ReadMembers(json);
    // When no member is found, saveTime keeps the value it had before the read.
    if (const eng::Json* member = eng::FindMember(json, kSaveTime)) {
        eng::ReadIn(kSaveTime, [&] {
            const auto text = eng::JsonAs<std::string>(*member);
            auto parsed = DateTimeOffset::Parse(text);
            if (!parsed)
                throw eng::JsonError("\"" + text + "\" is not a date and time with an offset");
            saveTime = *parsed;
        });
    }
    const auto declared = DeclaredMembers();
    for (const auto& [name, value] : json.items()) {
        if (IsDeclared(declared, name))
            continue;
        // Created on the first undeclared member only. Existing extraData is not cleared, so a
        // second read into the same object adds to it and replaces equal names.
        if (!extraData)
            extraData = eng::Json::object();
        (*extraData)[name] = value;
    }
}

eng::Json ParseRecordJson(std::string_view text, std::string_view source) {
    return eng::ParseJson(text, source);
}

std::string DumpRecordJson(const eng::Json& json, bool indented) {
    return eng::DumpJson(json, indented ? 2 : -1);
}

eng::Json FloatToJson(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // The float's shortest text read as a double, so the writer prints that same text.
    const std::string text = eng::FormatFloat(value);
    double shortest = 0;
    std::from_chars(text.data(), text.data() + text.size(), shortest);
    return shortest;
}

float FloatFromJson(const eng::Json& json) {
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (text == "NaN")
            return std::numeric_limits<float>::quiet_NaN();
        if (text == "Infinity")
            return std::numeric_limits<float>::infinity();
        if (text == "-Infinity")
            return -std::numeric_limits<float>::infinity();
    }
    // Strings other than the three exact spellings above also end up in this conversion.
    return eng::JsonAs<float>(json);
}

}  // namespace vindle::tallow
