/*
 * Start writes the queue into the material once, so a later change to the field does not reach it.
 */
#include "fx/render_queue.hpp"

#include "engine/core/log.hpp"

namespace vindle {

void RenderQueue::Start() {
    eng::MeshRenderer* renderer = meshRenderer.Get();
    if (!renderer) {
        eng::Log::Error("RenderQueue '{}': no mesh renderer", Name());
        return;
    }
    renderer->GetMaterial().renderQueue = renderQueue;
}

}  // namespace vindle
