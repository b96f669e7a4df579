/*
 * Start hands the sorting layer and order to the renderer on the same object, once; without a
 * renderer it logs an error.
 */
#include "fx/sprite_mesh.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle {

void SpriteMesh::Start() {
    eng::Renderer* renderer = GetSceneObject().GetComponent<eng::Renderer>();
    if (!renderer) {
        eng::Log::Error("SpriteMesh '{}': no renderer on the object", Name());
        return;
    }
    renderer->SetSortingLayerName(sortingLayerName);
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    // The limit is applied before the cast, so 3000000000 becomes 2147483647 and not a negative
    // order.
    renderer->SetSortingOrder(static_cast<int>(std::min(sortingOrder, kMax)));
}

}  // namespace vindle
