/*
 * Numbers the copies of unreadable text from 1 upward and, once every place is taken, shifts the
 * newer ones down so the latest text gets the highest number.
 */
#include "persistence/set_aside.hpp"

namespace vindle::tallow {

std::string CorruptName(const std::string& base, int n) {
    return base + "_CORRUPT" + (n == 1 ? std::string() : std::to_string(n));
}

std::string SetAside(const AsideStore& store, const std::string& base, const std::string& text) {
    int stored = 0;
    while (store.has(CorruptName(base, stored + 1)))
        ++stored;
    const int kept = kKeptCorruptCopies;
    if (stored < kept) {
        store.put(CorruptName(base, stored + 1), text);
        return CorruptName(base, stored + 1);
    }
    // The newest kept - 1 move down to the first places, the rest go.
    for (int n = 1; n < kept; ++n)
        store.put(CorruptName(base, n), store.get(CorruptName(base, stored - kept + 1 + n)));
    for (int n = kept + 1; n <= stored; ++n)
        store.remove(CorruptName(base, n));
    // With three copies stored, 2 has moved to 1 and 3 to 2, so place 3 can be overwritten.
    store.put(CorruptName(base, kept), text);
    return CorruptName(base, kept);
}

}  // namespace vindle::tallow
