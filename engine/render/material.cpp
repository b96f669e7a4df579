/*
 * Maps property names to small process-wide ids and stores a material's values under them in three
 * flat lists, one per type. The setters search a list by id, overwrite on a hit and append on a
 * miss. Reads never append; they fall back to a default. The name table is behind a mutex, while
 * the material's own lists have no lock.
 */
#include "engine/render/material.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace eng {

namespace {

// An id is an index into names, and ids maps the name back to it. Both grow together under the
// mutex and nothing is removed, so an id stays valid.
struct PropertyTable {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};

PropertyTable& Properties() {
    static PropertyTable table;
    return table;
}

template <class P>
P* Find(std::vector<P>& list, int id) {
    for (P& p : list)
        if (p.id == id)
            return &p;
    return nullptr;
}

template <class P>
const P* Find(const std::vector<P>& list, int id) {
    for (const P& p : list)
        if (p.id == id)
            return &p;
    return nullptr;
}

}  // namespace

int PropertyToId(std::string_view name) {
    PropertyTable& t = Properties();
    std::lock_guard lock(t.mutex);
    if (auto it = t.ids.find(name); it != t.ids.end())
        return it->second;
    // Taken before the append: with 2 names stored, the new one gets id 2 and lands at index 2.
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

std::string PropertyName(int id) {
    PropertyTable& t = Properties();
    std::lock_guard lock(t.mutex);
    if (id < 0 || id >= static_cast<int>(t.names.size()))
        return {};
    // Returned as a copy, since a later registration may move the strings once the lock is
    // released.
    return t.names[static_cast<std::size_t>(id)];
}

Material::Material(ShaderKind kind, std::string materialName)
    : name(std::move(materialName)),
      shader(kind),
      maskColorProperty(PropertyToId(ShaderProperty::kMaskColor)) {}

MaterialRef Material::Create(ShaderKind kind, std::string materialName) {
    return std::make_shared<Material>(kind, std::move(materialName));
}

MaterialRef Material::Clone() const {
    // The copy has its own property lists, so setting a value on one material leaves the other's
    // alone.
    return std::make_shared<Material>(*this);
}

void Material::SetFloat(int id, float value) {
    if (FloatProp* p = Find(floats_, id))
        p->value = value;
    else
        floats_.push_back({id, value});
}

float Material::GetFloat(int id) const {
    const FloatProp* p = Find(floats_, id);
    return p ? p->value : 0.0f;
}

void Material::SetColor(int id, Color value) {
    if (ColorProp* p = Find(colors_, id))
        p->value = value;
    else
        colors_.push_back({id, value});
}

Color Material::GetColor(int id) const {
    const ColorProp* p = Find(colors_, id);
    return p ? p->value : Color::White();
}

Material::TextureProp* Material::FindTexture(int id) {
    return Find(textures_, id);
}

const Material::TextureProp* Material::FindTexture(int id) const {
    return Find(textures_, id);
}

// Finds the texture entry or appends one with scale 1, offset 0 and no texture, so scale and
// offset may be set before the texture. Use the reference at once: the next append may move the
// entries.
Material::TextureProp& Material::TextureSlot(int id) {
    if (TextureProp* p = FindTexture(id))
        return *p;
    textures_.push_back({id, nullptr});
    return textures_.back();
}

void Material::SetTexture(int id, TextureRef texture) {
    TextureSlot(id).texture = std::move(texture);
}

TextureRef Material::GetTexture(int id) const {
    const TextureProp* p = FindTexture(id);
    return p ? p->texture : nullptr;
}

void Material::SetTextureScale(int id, Vec2 scale) {
    TextureSlot(id).scale = scale;
}

Vec2 Material::GetTextureScale(int id) const {
    const TextureProp* p = FindTexture(id);
    return p ? p->scale : Vec2{1, 1};
}

void Material::SetTextureOffset(int id, Vec2 offset) {
    TextureSlot(id).offset = offset;
}

Vec2 Material::GetTextureOffset(int id) const {
    const TextureProp* p = FindTexture(id);
    return p ? p->offset : Vec2{0, 0};
}

// An entry made by setting just a scale or offset counts too, though it holds no texture.
bool Material::HasProperty(int id) const {
    return Find(floats_, id) || Find(colors_, id) || FindTexture(id);
}

Color Material::GetColor() const {
    // Resolved once, so later calls skip the lock and the name search.
    static const int id = PropertyToId(ShaderProperty::kColor);
    return GetColor(id);
}

void Material::SetColor(Color value) {
    static const int id = PropertyToId(ShaderProperty::kColor);
    SetColor(id, value);
}

TextureRef Material::MainTexture() const {
    static const int id = PropertyToId(ShaderProperty::kMainTex);
    return GetTexture(id);
}

void Material::SetMainTexture(TextureRef texture) {
    static const int id = PropertyToId(ShaderProperty::kMainTex);
    SetTexture(id, std::move(texture));
}

}  // namespace eng
