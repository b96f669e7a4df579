#pragma once
// Keeping what could not be read. A stored text that no longer parses is copied aside, beside
// where it was, under base + "_CORRUPT" (then "_CORRUPT2", "_CORRUPT3") before anything can
// write over it. Only the last kKeptCorruptCopies stay, the newest under the highest number:
// a copy for every corruption would grow the store without end.

#include <functional>
#include <string>

namespace vindle::tallow {

inline constexpr int kKeptCorruptCopies = 3;

/// base + "_CORRUPT" for the first copy, base + "_CORRUPT<n>" for the n-th.
std::string CorruptName(const std::string& base, int n);

/// Where the copies go (a preferences store, a folder), by name. A function that cannot do
/// its work throws.
struct AsideStore {
    std::function<bool(const std::string& name)> has;
    std::function<std::string(const std::string& name)> get;
    std::function<void(const std::string& name, const std::string& text)> put;
    std::function<void(const std::string& name)> remove;
};

/// Keeps `text` as the newest copy set aside for `base`, dropping the oldest beyond
/// kKeptCorruptCopies. Answers the name it went under.
std::string SetAside(const AsideStore& store, const std::string& base, const std::string& text);

}  // namespace vindle::tallow
