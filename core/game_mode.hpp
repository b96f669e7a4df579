#pragma once
// Which kind of run the player is in; the managers switch their listeners on it.

#include <cstdint>
#include <string_view>

#include "engine/core/json.hpp"

namespace vindle {

enum class GameMode : std::int32_t {
    Arcade = 0,    ///< the numbered levels of the level packs
    Endless = 1,   ///< the endless run from chunks, which is also the daily run
    Pachinko = 2,  ///< declared only; nothing selects it
};

}  // namespace vindle

// By name in parameters, reports and logs.
template <>
struct eng::EnumNames<vindle::GameMode> {
    using enum vindle::GameMode;
    static constexpr std::string_view typeName = "GameMode";
    static constexpr eng::EnumEntry<vindle::GameMode> entries[] = {
        {Arcade, "Arcade"},
        {Endless, "Endless"},
        {Pachinko, "Pachinko"},
    };
};
