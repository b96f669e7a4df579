#pragma once
// Reading records straight from JSON text, without building a tree first: the quick way for
// the plain files the game writes itself (level files). The cursor takes only what it can read
// exactly as the tree reader would: strings of printable ASCII without escapes, each record member
// at most once and named in the record's table, whole numbers for integers, flat objects of texts,
// true, false and null kept as they are. Anything else, and every error, gives way to the tree
// reader (ReadJsonText), so results and error texts are always the tree reader's.

#include <cstdint>
#include <string_view>

#include "engine/core/json.hpp"

namespace eng {

/// The cursor over the text. Every reader throws JsonCursor::GiveWay where the text is not
/// plain enough (or not valid); ReadJsonTextDirect then reads the text the full way.
class JsonCursor {
public:
    /// Not an error: the text needs the tree reader.
    struct GiveWay {};

    explicit JsonCursor(std::string_view text) : text_(text) {}

    /// Skips white space; whether `c` comes next (and steps over it when it does).
    bool Take(char c) {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c))
            throw GiveWay{};
    }
    /// Steps over `null` when it comes next.
    bool TakeNull() { return TakeWord("null"); }

    /// A string of printable ASCII without escapes, as a view into the text.
    std::string_view String();
    bool Bool();
    /// A whole number without fraction or exponent.
    std::int64_t Integer();
    /// A string, true, false or null, as a value; anything else gives way.
    Json Scalar();

    /// Nothing but white space is left.
    bool AtEnd() {
        SkipSpace();
        return at_ == text_.size();
    }

private:
    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool TakeWord(std::string_view word);

    std::string_view text_;
    std::size_t at_ = 0;
};

/// A form that can also read its value from a cursor: `static void ReadText(JsonCursor&, V&)`.
/// ReadJsonTextDirect (engine/core/json_members.hpp) reads records whose forms all do.
template <class Form, class V>
concept TextForm = requires(JsonCursor& cursor, V& value) {
    Form::ReadText(cursor, value);
};

}  // namespace eng
