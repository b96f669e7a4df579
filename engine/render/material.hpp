#pragma once
// Material: how a renderer's shape is coloured. A material names one of a few built-in shader
// kinds and holds named float, colour and texture properties that the kind reads:
//
//   Unlit       texture "MainTex" (a textured sprite uses its own) x "_Color" x renderer colour
//   Layered     Unlit, then a mask tinted by the colour property named by maskColorProperty
//               ("_MaskColor" unless set): the texture "_MaskTex" when set, else a band along
//               the shape's rim "_MaskWidth" (fraction of its size, default 0.2) wide; a hole
//               and its border
//   Ring        an annulus inside the shape's rectangle: outer radius half its size, inner
//               radius outer x (1 - "_Radius"); "_Radius" 1 is a disc, 0 nothing. Colour
//               "_Barmaxcolor" x renderer colour
//   Background  texture "_BaseMap" x "_Color", repeated by that texture's scale and offset
//   Additive    Unlit, added onto what is below (glows, sparks)
//
// Renderers hold materials by MaterialRef. Writing a material seen by several renderers changes
// all of them; Renderer::GetMaterial() gives a renderer a private copy first. Reading a property
// that was never set gives the kind's default: 0, white, no texture, scale 1 and offset 0.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace eng {

enum class ShaderKind : std::uint8_t { Unlit, Layered, Ring, Background, Additive };

/// The same id for the same name for the life of the process (any thread).
int PropertyToId(std::string_view name);
/// The name behind an id, or "" for an unknown id.
std::string PropertyName(int id);

/// Names the built-in kinds read.
namespace ShaderProperty {
inline constexpr std::string_view kMainTex = "MainTex";
inline constexpr std::string_view kColor = "_Color";
inline constexpr std::string_view kRadius = "_Radius";
inline constexpr std::string_view kBarMaxColor = "_Barmaxcolor";
inline constexpr std::string_view kBaseMap = "_BaseMap";
inline constexpr std::string_view kMaskTex = "_MaskTex";
inline constexpr std::string_view kMaskColor = "_MaskColor";
inline constexpr std::string_view kMaskWidth = "_MaskWidth";
}  // namespace ShaderProperty

class Material;
using MaterialRef = std::shared_ptr<Material>;

class Material {
public:
    static constexpr int kDefaultRenderQueue = 3000;

    explicit Material(ShaderKind shader = ShaderKind::Unlit, std::string name = {});
    static MaterialRef Create(ShaderKind shader = ShaderKind::Unlit, std::string name = {});
    /// A new material with this one's kind, queue and values, used by no renderer yet.
    MaterialRef Clone() const;

    std::string name;
    ShaderKind shader = ShaderKind::Unlit;
    /// Third draw-order key, after the sorting layer and the order in it.
    int renderQueue = kDefaultRenderQueue;
    /// The colour property a Layered material tints its mask with.
    int maskColorProperty;

    void SetFloat(int id, float value);
    void SetFloat(std::string_view property, float value) {
        SetFloat(PropertyToId(property), value);
    }
    float GetFloat(int id) const;
    float GetFloat(std::string_view property) const { return GetFloat(PropertyToId(property)); }

    void SetColor(int id, Color value);
    void SetColor(std::string_view property, Color value) {
        SetColor(PropertyToId(property), value);
    }
    Color GetColor(int id) const;
    Color GetColor(std::string_view property) const { return GetColor(PropertyToId(property)); }

    void SetTexture(int id, TextureRef texture);
    void SetTexture(std::string_view property, TextureRef texture) {
        SetTexture(PropertyToId(property), std::move(texture));
    }
    TextureRef GetTexture(int id) const;
    TextureRef GetTexture(std::string_view property) const {
        return GetTexture(PropertyToId(property));
    }
    /// Repeats of the texture across the shape, and where the repeats start.
    void SetTextureScale(int id, Vec2 scale);
    void SetTextureScale(std::string_view property, Vec2 s) {
        SetTextureScale(PropertyToId(property), s);
    }
    Vec2 GetTextureScale(int id) const;
    void SetTextureOffset(int id, Vec2 offset);
    void SetTextureOffset(std::string_view property, Vec2 o) {
        SetTextureOffset(PropertyToId(property), o);
    }
    Vec2 GetTextureOffset(int id) const;

    /// Set before as a property of any type.
    bool HasProperty(int id) const;
    bool HasProperty(std::string_view property) const {
        return HasProperty(PropertyToId(property));
    }

    /// "_Color".
    Color GetColor() const;
    void SetColor(Color value);
    /// "MainTex".
    TextureRef MainTexture() const;
    void SetMainTexture(TextureRef texture);

private:
    struct FloatProp {
        int id;
        float value;
    };
    struct ColorProp {
        int id;
        Color value;
    };
    struct TextureProp {
        int id;
        TextureRef texture;
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
    };
    TextureProp* FindTexture(int id);
    const TextureProp* FindTexture(int id) const;
    TextureProp& TextureSlot(int id);

    // Few properties each: a flat search beats a map and keeps copies cheap.
    std::vector<FloatProp> floats_;
    std::vector<ColorProp> colors_;
    std::vector<TextureProp> textures_;
};

}  // namespace eng
