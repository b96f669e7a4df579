#pragma once
// SpriteMesh: puts the renderer on its object into a sorting layer and order when first active,
// so a mesh sorts among sprites (by default just above the other backgrounds).

#include <cstdint>
#include <string>

#include "engine/scene/component.hpp"

namespace vindle {

class SpriteMesh final : public eng::Component {
public:
    std::string sortingLayerName = "Background";
    /// Orders above the largest int are held at it.
    std::uint32_t sortingOrder = 1;

protected:
    void Start() override;
};

}  // namespace vindle
