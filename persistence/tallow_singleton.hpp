#pragma once
// The save layer's own singleton base: the same rules as vindle::Singleton, with a registration
// of its own per T, so a record model and a game manager of one type never shadow each other.

#include "core/singleton.hpp"

namespace vindle::tallow {

namespace detail {
struct TallowSingletons;
}

template <class T>
using Singleton = BasicSingleton<T, detail::TallowSingletons>;

}  // namespace vindle::tallow
