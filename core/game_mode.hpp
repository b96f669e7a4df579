#pragma once
// Which kind of run the player is in; the managers switch their listeners on it.

#include <cstdint>

namespace vindle {

enum class GameMode : std::int32_t {
    Arcade = 0,    ///< the numbered levels of the level packs
    Endless = 1,   ///< the endless run from chunks, which is also the daily run
    Pachinko = 2,  ///< declared only; nothing selects it
};

}  // namespace vindle
