#pragma once
// PoolRoot: marks "Pool_Root", the scene object under which the level-object pool keeps its
// holders and instances, and says when it goes (a scene unload takes the whole pool with it).

#include "engine/scene/component.hpp"
#include "engine/scene/event.hpp"

namespace vindle {

class PoolRoot final : public eng::Component {
public:
    /// Raised from the root's destroy hook.
    eng::Event<> OnDestroyed;

protected:
    void OnDestroy() override { OnDestroyed.Raise(); }
};

}  // namespace vindle
