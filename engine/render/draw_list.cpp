/*
 * Collects one frame's triangles, texts and clips into flat arrays and orders the commands that
 * refer to them. Begin opens a command, Vertex and Triangle fill the shared arrays, and End sets
 * its index count; Text adds a finished command of its own. Commands hold indices into the arrays,
 * so Sort can move them without touching geometry. Sort must wait until the last command is
 * closed, because End completes whichever command stands last.
 */
#include "engine/render/draw_list.hpp"

#include <algorithm>
#include <tuple>

#include "engine/scene/transform.hpp"

namespace eng {

bool DrawsBefore(const DrawKey& a, const DrawKey& b) {
    // Farther (larger depth) first, hence -depth.
    return std::tuple(a.interfaceOrder, a.sortingLayer, a.sortingOrder, a.renderQueue, -a.depth,
                      a.owner, a.pass) < std::tuple(b.interfaceOrder, b.sortingLayer,
                                                    b.sortingOrder, b.renderQueue, -b.depth,
                                                    b.owner, b.pass);
}

void DrawList::Clear() {
    hasCamera = false;
    background = Color::Black();
    orthographicSize = Camera::kDefaultSize;
    vertices.clear();
    indices.clear();
    commands.clear();
    texts.clear();
    runs.clear();
    chars.clear();
    clips.clear();
}

void DrawList::Sort() {
    // Keys are unique (owner, pass; the interface's order), so an unstable sort is still
    // deterministic.
    std::sort(commands.begin(), commands.end(),
              [](const DrawCommand& a, const DrawCommand& b) { return DrawsBefore(a.key, b.key); });
}

// The pointers lead into commands, so adding, sorting or clearing makes them stale. The result
// follows draw order only once Sort has run.
std::vector<const DrawCommand*> DrawList::CommandsOf(std::uint64_t owner) const {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : commands)
        if (c.key.owner == owner)
            out.push_back(&c);
    return out;
}

// Maps the local origin and the three unit points, then subtracts to get the axes. Scale thus
// stays in their lengths: a width scale of 2 gives an ax of length 2.
LocalToView DrawBuilder::MappingFor(const Transform& t) const {
    const Vec3 o = t.TransformPoint(Vec3::Zero());
    LocalToView m;
    m.origin = view_.PointToView(o);
    m.ax = view_.DirectionToView(t.TransformPoint(Vec3::Right()) - o);
    m.ay = view_.DirectionToView(t.TransformPoint(Vec3::Up()) - o);
    m.az = view_.DirectionToView(t.TransformPoint(Vec3::Forward()) - o);
    return m;
}

void DrawBuilder::Begin(const DrawKey& key, BlendMode blend, TextureRef texture) {
    if (open_)
        End();
    DrawCommand& c = list_.commands.emplace_back();
    c.key = key;
    c.blend = blend;
    c.texture = std::move(texture);
    c.firstIndex = static_cast<std::uint32_t>(list_.indices.size());
    // The clip is fixed here, so a later SetClip leaves this command alone.
    c.clip = clip_;
    open_ = true;
}

std::uint32_t DrawBuilder::Vertex(Vec2 position, Color color, Vec2 uv) {
    list_.vertices.push_back({position, color, uv});
    // The index counts from the start of the whole list, not of the command, so it can go to
    // Triangle unchanged.
    return static_cast<std::uint32_t>(list_.vertices.size() - 1);
}

void DrawBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    list_.indices.push_back(a);
    list_.indices.push_back(b);
    list_.indices.push_back(c);
}

void DrawBuilder::End() {
    if (!open_)
        return;
    open_ = false;
    DrawCommand& c = list_.commands.back();
    // With firstIndex 12 and 18 indices now in the list, the count is 6, two triangles.
    c.indexCount = static_cast<std::uint32_t>(list_.indices.size()) - c.firstIndex;
    if (c.indexCount == 0)
        list_.commands.pop_back();
}

void DrawBuilder::Text(const DrawKey& key, const TextDraw& layout, std::span<const TextRun> runs,
                       std::string_view chars) {
    if (open_)
        End();
    if (runs.empty())
        return;
    // Run offsets start at the caller's own text, so they are shifted by what the list held before
    // the append: with 40 characters there, offset 3 becomes 43.
    const auto base = static_cast<std::uint32_t>(list_.chars.size());
    list_.chars.append(chars);
    TextDraw& t = list_.texts.emplace_back(layout);
    t.firstRun = static_cast<std::uint32_t>(list_.runs.size());
    t.runCount = static_cast<std::uint32_t>(runs.size());
    for (TextRun r : runs) {
        r.offset += base;
        list_.runs.push_back(r);
    }
    DrawCommand& c = list_.commands.emplace_back();
    c.key = key;
    c.firstIndex = static_cast<std::uint32_t>(list_.indices.size());
    // Set to 0 or more, this marks a text command. Its indexCount stays 0, and since open_ is
    // false, a later End does not drop it.
    c.text = static_cast<int>(list_.texts.size() - 1);
    c.clip = clip_;
}

int DrawBuilder::AddClip(const ClipRect& clip) {
    list_.clips.push_back(clip);
    return static_cast<int>(list_.clips.size() - 1);
}

}  // namespace eng
