#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding to a multiple of four characters): how blob
// bytes travel to and from the platform as text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vindle::sdk::Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);

/// None unless the text is padded standard base64: no white space, no URL-safe letters, '='
/// only as the last one or two characters. Unused bits in the last group are ignored.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace vindle::sdk::Base64
