#pragma once
// Renderer: the base of every component that draws. It carries the draw-order settings (sorting
// layer and order in it) and the material, and adds its geometry to the frame's draw list when
// the render system asks. Only enabled renderers on active objects are asked.
//
// Materials: every renderer starts with a material of its own. SetSharedMaterial makes it draw
// with one that others may share, so writing that material changes all of them. GetMaterial
// gives the renderer a private copy of whatever it has the first time it is called after a
// shared material was set, and that copy from then on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/draw_list.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/component.hpp"

namespace eng {

class Engine;
class Renderer;

namespace detail {
/// The enabled renderers of `engine` (any order; draw order comes from the keys).
void EnabledRenderers(const Engine* engine, std::vector<Renderer*>& out);
}  // namespace detail

class Renderer : public Component {
public:
    ~Renderer() override;

    const std::string& SortingLayerName() const { return sortingLayerName_; }
    /// An unknown name is logged and the renderer stays on its layer.
    void SetSortingLayerName(std::string_view name);
    /// The layer's place in the draw order (SortingLayers), "Default"'s for an unknown layer.
    int SortingLayerValue() const;
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    const MaterialRef& SharedMaterial() const { return material_; }
    /// Nullptr gives the renderer a new default material of its own.
    void SetSharedMaterial(MaterialRef material);
    /// The renderer's own material, copied from the shared one on first use.
    Material& GetMaterial();
    /// Whether the current material is the renderer's own (made by it or by GetMaterial).
    bool HasOwnMaterial() const { return ownMaterial_; }

    /// Adds this renderer's commands; the render system calls it in its phase.
    virtual void Draw(DrawBuilder& out) const = 0;

    /// The key of this renderer's commands at `depth` (camera-space z).
    DrawKey KeyAt(float depth, std::uint8_t pass = 0) const;

    void OnEnable() final;
    void OnDisable() final;

protected:
    Renderer();

private:
    friend void detail::EnabledRenderers(const Engine*, std::vector<Renderer*>&);
    void Unregister();

    std::string sortingLayerName_{"Default"};
    int sortingOrder_ = 0;
    MaterialRef material_;
    bool ownMaterial_ = true;
    Engine* engine_ = nullptr;
    static constexpr std::size_t kNoSlot = ~std::size_t{0};
    std::size_t slot_ = kNoSlot;  // index in the enabled list
};

}  // namespace eng
