// Linked into tests, benchmarks and tools: they read the source tree's assets, wherever the
// build folder is. The game itself finds its assets from where it is installed.

#include "engine/platform/paths.hpp"

namespace {

const bool kSourceAssets = [] {
    eng::Paths::SetDefaultResourceRoot(VINDLE_SOURCE_ASSETS);
    return true;
}();

}  // namespace
