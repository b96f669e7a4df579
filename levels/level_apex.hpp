#pragma once
// LevelApex: where the highest object of an endless chunk stood when the chunk was built. The
// endless run keeps these to learn when a chunk has fallen below the camera.

#include <memory>

#include "engine/core/math.hpp"

namespace vindle {

class Level;

class LevelApex {
public:
    LevelApex(const Level& owner, eng::Vec3 position);

    /// The chunk; none once that level is gone.
    Level* OwningLevel() const;

    /// World position of the chunk's highest object at build time.
    eng::Vec3 apexObjectPosition;

private:
    std::weak_ptr<Level* const> owningLevel_;
};

}  // namespace vindle
