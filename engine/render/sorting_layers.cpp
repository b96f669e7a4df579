/*
 * Keeps the layer names and a version counter in one static state, created on first use with the
 * default list. A layer's value is its index, so replacing or resetting the list can change it;
 * both raise the counter, and a cached value holds only while Version stays the same.
 */
#include "engine/render/sorting_layers.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"

namespace eng::SortingLayers {

namespace {

std::vector<std::string> DefaultLayers() {
    return {"Background", "Shadow", "Default", "Selected", "Tutorial"};
}

struct State {
    std::vector<std::string> layers = DefaultLayers();
    unsigned version = 1;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void SetLayers(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), kDefault) == names.end()) {
        Log::Error("Sorting layers refused: the list has no \"Default\"");
        return;
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) {
                Log::Error("Sorting layers refused: \"{}\" is named twice", names[i]);
                return;
            }
    // Reached only after both checks pass, so a refused list leaves the old layers and version
    // untouched.
    S().layers = std::move(names);
    ++S().version;
}

void ResetLayers() {
    S().layers = DefaultLayers();
    ++S().version;
}

const std::vector<std::string>& Layers() {
    return S().layers;
}

int ValueOf(std::string_view name) {
    const auto& layers = S().layers;
    // With the default list, "Shadow" gives 1 and "Default" gives 2.
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name)
            return static_cast<int>(i);
    return -1;
}

unsigned Version() {
    return S().version;
}

}  // namespace eng::SortingLayers
