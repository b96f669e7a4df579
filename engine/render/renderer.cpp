/*
 * Keeps one list of enabled renderers for the process and each renderer's draw settings. OnEnable
 * appends the renderer and stores its index and the current engine in it; Unregister, reached from
 * OnDisable or the destructor, uses that index to remove it without a search.
 * detail::EnabledRenderers then picks out one engine's entries. The material functions keep
 * ownMaterial_ in step with material_, and KeyAt turns the settings into a sort key.
 */
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/scene/engine.hpp"

namespace eng {

namespace {

std::vector<Renderer*>& Enabled() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

Renderer::Renderer() : material_(Material::Create()) {}

Renderer::~Renderer() {
    // Normally gone since OnDisable; this covers a renderer freed without its hooks.
    Unregister();
}

void Renderer::Unregister() {
    if (slot_ == kNoSlot)
        return;
    // Swap with the last: order is not kept, the draw keys decide it.
    auto& list = Enabled();
    // With slots 0, 1, 2 and slot 0 leaving, the renderer from slot 2 moves to 0 and learns its
    // new index. If the leaving one is itself last, both assignments hit itself, so slot_ is reset
    // only afterwards.
    list[slot_] = list.back();
    list[slot_]->slot_ = slot_;
    list.pop_back();
    slot_ = kNoSlot;
    engine_ = nullptr;
}

void Renderer::SetSortingLayerName(std::string_view name) {
    if (SortingLayers::ValueOf(name) < 0) {
        Log::Error("Renderer '{}': no sorting layer named \"{}\"", Name(), name);
        return;
    }
    sortingLayerName_ = name;
}

int Renderer::SortingLayerValue() const {
    const int value = SortingLayers::ValueOf(sortingLayerName_);
    return value >= 0 ? value : SortingLayers::ValueOf(SortingLayers::kDefault);
}

void Renderer::SetSharedMaterial(MaterialRef material) {
    if (material) {
        material_ = std::move(material);
        // The flag drops even when the renderer is handed the material it already owns, so the
        // next GetMaterial clones it.
        ownMaterial_ = false;
    } else {
        material_ = Material::Create();
        ownMaterial_ = true;
    }
}

Material& Renderer::GetMaterial() {
    if (!ownMaterial_) {
        // Cloning before the reference goes out keeps the caller's writes away from other users of
        // the shared material.
        material_ = material_->Clone();
        ownMaterial_ = true;
    }
    return *material_;
}

DrawKey Renderer::KeyAt(float depth, std::uint8_t pass) const {
    DrawKey key;
    key.sortingLayer = SortingLayerValue();
    key.sortingOrder = sortingOrder_;
    key.renderQueue = material_->renderQueue;
    key.depth = depth;
    key.owner = Id();
    key.pass = pass;
    return key;
}

void Renderer::OnEnable() {
    // A second entry would overwrite slot_ and leave the first one impossible to remove.
    if (slot_ != kNoSlot)
        return;
    engine_ = Engine::Current();
    slot_ = Enabled().size();
    Enabled().push_back(this);
}

void Renderer::OnDisable() {
    Unregister();
}

namespace detail {

void EnabledRenderers(const Engine* engine, std::vector<Renderer*>& out) {
    out.clear();
    for (Renderer* r : Enabled())
        if (r->engine_ == engine)
            out.push_back(r);
}

}  // namespace detail

}  // namespace eng
