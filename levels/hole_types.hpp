#pragma once
// What a hole is (the level's goal or a trap) and its size class, which the booster bar reads to
// size its highlight. Template data names them.

#include "engine/core/json.hpp"

namespace vindle {

enum class HoleType : int {
    Target = 0,
    Trap = 1,
};

enum class HoleSize : int {
    Small = 0,
    Medium = 1,
    Large = 2,
    VeryLarge = 3,
};

}  // namespace vindle

template <>
struct eng::EnumNames<vindle::HoleType> {
    using enum vindle::HoleType;
    static constexpr std::string_view typeName = "HoleType";
    static constexpr eng::EnumEntry<vindle::HoleType> entries[] = {{Target, "Target"},
                                                                   {Trap, "Trap"}};
};

template <>
struct eng::EnumNames<vindle::HoleSize> {
    using enum vindle::HoleSize;
    static constexpr std::string_view typeName = "HoleSize";
    static constexpr eng::EnumEntry<vindle::HoleSize> entries[] = {
        {Small, "Small"}, {Medium, "Medium"}, {Large, "Large"}, {VeryLarge, "VeryLarge"}};
};
