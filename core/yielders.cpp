#include "core/yielders.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace vindle::Yielders {
namespace {

// Keyed by the float's bits so a duration is matched exactly; -0 joins 0 and every NaN joins
// one entry, else each NaN wait would add an object that is never found again.
std::uint32_t KeyOf(float seconds) {
    if (std::isnan(seconds))
        seconds = std::numeric_limits<float>::quiet_NaN();
    else if (seconds == 0)
        seconds = 0;
    return std::bit_cast<std::uint32_t>(seconds);
}

// Never iterated; map nodes keep the handed-out references valid as it grows.
std::unordered_map<std::uint32_t, eng::WaitForSeconds>& Cache() {
    static std::unordered_map<std::uint32_t, eng::WaitForSeconds> cache = [] {
        std::unordered_map<std::uint32_t, eng::WaitForSeconds> map;
        map.reserve(100);
        return map;
    }();
    return cache;
}

}  // namespace

const eng::WaitForSeconds& Get(float seconds) {
    auto& cache = Cache();
    return cache.try_emplace(KeyOf(seconds), seconds).first->second;
}

}  // namespace vindle::Yielders
