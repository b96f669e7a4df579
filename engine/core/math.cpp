#include "engine/core/math.hpp"

// The math types are header-only; this unit keeps the library non-empty until the rest lands.
