/*
 * Turns level JSON into typed records and converts text between UTF-16 little-endian and UTF-8.
 * ParseLevelEditorLevels parses the root and hands each level to ReadLevel, which reads every
 * object list through ReadList with a small reader per record type. Names and indexes are passed
 * along on the way down, so an error can be placed inside the document. The two text converters
 * stand apart from the parser, which takes its text as given, and they throw Utf16Error on
 * malformed input they detect.
 */
#include "classic/level_format.hpp"

#include "engine/core/json.hpp"

namespace vindle::classic {

namespace {

using eng::Json;

// Writes one code point as one to four bytes, the lead byte telling the length and each later byte
// carrying six bits. For example 0x20AC falls in the third case and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A high surrogate opens a pair and a low one closes it; together they carry one code point from
// 0x10000 up.
bool IsHigh(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(std::uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

eng::Vec3 ReadVector(const Json& json) {
    eng::ExpectObject(json);
    eng::Vec3 v;
    eng::ReadMember(json, "x", v.x);
    eng::ReadMember(json, "y", v.y);
    eng::ReadMember(json, "z", v.z);
    return v;
}

// A missing member leaves the target as it was, so the record's default position stands.
void ReadVectorMember(const Json& object, std::string_view name, eng::Vec3& out) {
    if (const Json* member = eng::FindMember(object, name))
        eng::ReadIn(name, [&] { out = ReadVector(*member); });
}

/// Each element of the list member `name` through `read`.
template <class T, class F>
void ReadList(const Json& object, std::string_view name, std::vector<T>& out, F read) {
    // A missing list is not an error and leaves the output untouched, whereas a member that is not
    // a list is rejected.
    const Json* member = eng::FindMember(object, name);
    if (!member)
        return;
    eng::ReadIn(name, [&] {
        if (!member->is_array())
            eng::detail::ThrowWrongType("a list", *member);
        out.reserve(member->size());
        for (std::size_t i = 0; i < member->size(); ++i) {
            // Nested calls build up the place being read, such as "levels", "[2]", "balls", "[0]".
            eng::ReadIn("[" + std::to_string(i) + "]", [&] {
                const Json& element = (*member)[i];
                eng::ExpectObject(element);
                T record;
                read(element, record);
                // The record is added only after its reader has finished, so an element that
                // throws is not left half read in the list.
                out.push_back(std::move(record));
            });
        }
    });
}

template <class T>
void ReadPositionOnly(const Json& json, T& record) {
    ReadVectorMember(json, "position", record.position);
}

LevelEditorLevelInfo ReadLevel(const Json& json) {
    LevelEditorLevelInfo level;
    ReadList(json, "balls", level.balls, ReadPositionOnly<BallSerializableSettings>);
    ReadList(json, "antogonistBalls", level.antogonistBalls,
             ReadPositionOnly<AntogonistBallSerializableSettings>);
    ReadList(json, "smallBalls", level.smallBalls, ReadPositionOnly<SmallBallSerializableSettings>);
    ReadList(json, "smallSideBalls", level.smallSideBalls,
             [](const Json& e, SmallSideBallSerializableSettings& r) {
                 ReadVectorMember(e, "position", r.position);
                 eng::ReadMember(e, "force", r.force);
                 eng::ReadMember(e, "diffY", r.diffY);
             });
    ReadList(json, "homeHoles", level.homeHoles,
             [](const Json& e, HomeHoleSerializableSettings& r) {
                 ReadVectorMember(e, "position", r.position);
                 eng::ReadMember(e, "isMovable", r.isMovable);
                 eng::ReadMember(e, "speed", r.speed);
                 ReadVectorMember(e, "pointA", r.pointA);
                 ReadVectorMember(e, "pointB", r.pointB);
             });
    ReadList(json, "hexHoles", level.hexHoles, [](const Json& e, HexHoleSerializableSettings& r) {
        ReadVectorMember(e, "position", r.position);
        // Starts from the record's default and reads through an integer, as the file stores the
        // size as a number. The value is not checked here; HexHoleBehaviour::Awake warns about one
        // outside its three sizes.
        std::int32_t size = static_cast<std::int32_t>(r.size);
        eng::ReadMember(e, "size", size);
        r.size = static_cast<HexHoleSize>(size);
    });
    ReadList(json, "pegs", level.pegs, [](const Json& e, PegSerializableSettings& r) {
        ReadVectorMember(e, "position", r.position);
        eng::ReadMember(e, "upFor", r.upFor);
        eng::ReadMember(e, "downFor", r.downFor);
    });
    return level;
}

}  // namespace

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0)
        throw Utf16Error("an odd number of bytes (" + std::to_string(bytes.size()) +
                         ") is not UTF-16 text");
    const std::size_t units = bytes.size() / 2;
    // The low byte comes first: bytes 3D D8 make the unit 0xD83D.
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return static_cast<std::uint32_t>(bytes[2 * i]) |
               (static_cast<std::uint32_t>(bytes[2 * i + 1]) << 8);
    };
    std::string out;
    // Exact for plain ASCII; other text may need more and the string then grows.
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (IsHigh(u)) {
            // The bounds test must come before the look at the next unit, or a high surrogate at
            // the very end would read past the span.
            if (i + 1 >= units || !IsLow(unit(i + 1)))
                throw Utf16Error("code unit " + std::to_string(i) +
                                 " starts a surrogate pair that does not follow");
            const std::uint32_t low = unit(++i);
            // Each half gives ten bits: 0xD83D and 0xDE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The index was advanced with the low half, so the loop does not meet it again.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsLow(u)) {
            throw Utf16Error("code unit " + std::to_string(i) +
                             " ends a surrogate pair that "
                             "never began");
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::vector<std::uint8_t> Utf8ToUtf16Le(std::string_view text) {
    std::vector<std::uint8_t> out;
    // Enough for any input: one to three UTF-8 bytes become two bytes here, and four become four.
    out.reserve(text.size() * 2);
    auto put = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xE2 >> 4 is 14, so three bytes. A
        // continuation byte such as 0x82 matches no case and gives 0, which is an error at the
        // start of a character.
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size())
            throw Utf16Error("byte " + std::to_string(i) + " is not UTF-8");
        // The mask drops the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        std::uint32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next >> 6) != 2)
                throw Utf16Error("byte " + std::to_string(i) + " is not UTF-8");
            c = (c << 6) | (next & 0x3F);
        }
        i += static_cast<std::size_t>(length);
        // Above 0xFFFF a pair is needed. For 0x1F600 the remainder 0xF600 splits into 0x3D and
        // 0x200, giving 0xD83D and 0xDE00, the reverse of Utf16LeToUtf8.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

LevelEditorLevels ParseLevelEditorLevels(std::string_view text, std::string_view source) {
    try {
        const Json root = eng::ParseJson(text, source);
        eng::ExpectObject(root);
        LevelEditorLevels levels;
        // A root without "levels" yields an empty set, which Control::ConfirmNextLevel allows for.
        ReadList(root, "levels", levels.levels,
                 [](const Json& e, LevelEditorLevelInfo& r) { r = ReadLevel(e); });
        return levels;
    } catch (...) {
        // Whatever failed above is passed on with the source name, so the caller can tell which
        // document was at fault.
        eng::RethrowInDocument(source);
    }
}

}  // namespace vindle::classic
