/*
 * Reads one JSON value at a time from the cursor's offset, which every reader moves past what it
 * took. A reader that can't go on throws GiveWay and doesn't put the offset back, so it may be
 * left in the middle of a value; the text must then be read again from its start.
 */
#include "engine/core/json_text.hpp"

#include <charconv>

namespace eng {

std::string_view JsonCursor::String() {
    Expect('"');
    const std::size_t start = at_;
    for (; at_ < text_.size(); ++at_) {
        // Unsigned, so that UTF-8 bytes count as 0x80 and up; the single test below also catches
        // control characters, since 0x1F - 0x20u wraps to a huge value.
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"')
            return text_.substr(start, at_++ - start);
        // Escapes, control characters and UTF-8 are the tree reader's to check and decode.
        if (c - 0x20u > 0x7Eu - 0x20u || c == '\\')
            throw GiveWay{};
    }
    throw GiveWay{};
}

bool JsonCursor::Bool() {
    if (TakeWord("true"))
        return true;
    if (TakeWord("false"))
        return false;
    throw GiveWay{};
}

std::int64_t JsonCursor::Integer() {
    SkipSpace();
    const std::size_t start = at_;
    const auto digit = [&] { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; };
    if (at_ < text_.size() && text_[at_] == '-')
        ++at_;
    if (!digit())
        throw GiveWay{};
    // JSON allows no leading zeros: "01" is malformed.
    if (text_[at_++] != '0')
        while (digit())
            ++at_;
    if (digit() ||
        (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')))
        throw GiveWay{};
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, value);
    // Too large a number ends here: 9223372036854775808, one above the int64 maximum, sets the
    // error and gives way.
    if (error != std::errc{} || end != text_.data() + at_)
        throw GiveWay{};
    return value;
}

Json JsonCursor::Scalar() {
    SkipSpace();
    if (at_ >= text_.size())
        throw GiveWay{};
    switch (text_[at_]) {
        case '"':
            return Json(std::string(String()));
        case 't':
        case 'f':
            return Json(Bool());
        default:
            if (TakeNull())
                return Json(nullptr);
            throw GiveWay{};
    }
}

bool JsonCursor::TakeWord(std::string_view word) {
    SkipSpace();
    // White space stays skipped without a match, which lets Bool try the next word from the same
    // place.
    if (text_.substr(at_).starts_with(word)) {
        at_ += word.size();
        return true;
    }
    return false;
}

}  // namespace eng
