/*
 * Draws a DrawList through an SDL renderer that targets a window or a surface in memory. Draw
 * turns the vertices into pixels, then takes the commands in order: text, rectangles and upright
 * textured quads are drawn directly, while other triangles gather in batch_ until Flush sends
 * them. A direct draw is preceded by a Flush, or it would land under geometry that came before it.
 * Textures, scaled parts and text pieces are kept between frames and swept at intervals at the end
 * of Draw.
 */
#include "engine/render/sdl/sdl_render_backend.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"

namespace eng {

namespace {

// Text pieces unused this long (frames) are dropped; expired textures are looked for this often.
constexpr std::uint64_t kTextKeepFrames = 300;
constexpr std::uint64_t kSweepEvery = 120;

// Clamped first, as a value outside 0 to 255 would not fit a Uint8. 0.5 gives 127.5, rounded to
// 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

SDL_BlendMode ToSdl(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// A pixel is covered when its centre is inside, so two rectangles meeting at one coordinate meet
// at one pixel edge: no seam, no overlap.
float PixelEdge(float x) {
    // An edge at 10.4 or 10.5 gives pixel 10, one at 10.6 gives 11. With a shared edge at 10.5,
    // pixel 10 goes to the rectangle that starts there, not to the one that ends there.
    return std::ceil(x - 0.5f);
}

// Texture coordinates this far outside [0, 1] are taken as its edge (rounding in the shapes).
constexpr float kUvSlack = 1e-4f;

// The texels [start, start + length) under texel coordinates a..b (either way round), at least
// one.
void TexelRange(float a, float b, int size, int& start, int& length) {
    // The order of a and b is lost here, so a mirrored copy needs the flip flag as well.
    // Coordinates 12.2 and 3.9 give texels 4 to 11: start 4, length 8.
    const float lo = std::clamp(std::min(a, b), 0.0f, static_cast<float>(size));
    const float hi = std::clamp(std::max(a, b), 0.0f, static_cast<float>(size));
    start = static_cast<int>(std::lround(lo));
    int end = static_cast<int>(std::lround(hi));
    if (end <= start) {
        // Less than a texel shows: the one under its middle.
        start = std::clamp(static_cast<int>(std::floor((lo + hi) * 0.5f)), 0, size - 1);
        end = start + 1;
    }
    length = end - start;
}

using detail::TexelSpan;

// Splits the pixels [c0, c1) of an edge that runs from p0 to p1 on screen and from texel
// coordinate s0 to s1 into at most three spans, each with whole texels at both ends: a copy
// takes whole texels only, so a part texel at either end (cut by the output's edge, or a part
// tile) gets a span of its own rather than stretching the rest, and every texel keeps its place
// on screen. None when the mapping is degenerate (no texels across, or no pixels).
int AxisSpans(float p0, float p1, float s0, float s1, int c0, int c1, int size, TexelSpan* out) {
    // Negative for a mirrored texture. A zero width on screen makes it infinite or NaN, and equal
    // texel coordinates make it zero, whose reciprocal is infinite; the test below catches these.
    const float texelsPerPixel = (s1 - s0) / (p1 - p0);
    if (!std::isfinite(texelsPerPixel) || !std::isfinite(1 / texelsPerPixel))
        return 0;
    // Maps a pixel edge to its texel coordinate. edgeAt goes the other way, rounds to a pixel edge
    // and stays within [c0, c1].
    auto texelAt = [&](int p) { return s0 + (static_cast<float>(p) - p0) * texelsPerPixel; };
    auto edgeAt = [&](float s) {
        const float p = PixelEdge(p0 + (s - s0) / texelsPerPixel);
        return static_cast<int>(std::clamp(p, static_cast<float>(c0), static_cast<float>(c1)));
    };
    // Removes float noise: 3.9996 becomes 4, which would otherwise cost a separate span for a
    // sliver of a texel.
    auto whole = [](float t) {
        const float n = std::round(t);
        return std::fabs(t - n) < 1e-3f ? n : t;
    };
    // An end cut off by the output takes the texel at the cut; an uncut end uses the given
    // coordinate exactly.
    const float a = whole(c0 > PixelEdge(p0) ? texelAt(c0) : s0);
    const float b = whole(c1 < PixelEdge(p1) ? texelAt(c1) : s1);
    int n = 0;
    // Empty spans are left out, so `out` needs room for three and n counts those really written.
    auto add = [&](int from, int to, float sa, float sb) {
        if (to <= from)
            return;
        TexelSpan& span = out[n++];
        span.to = from;
        span.toLength = to - from;
        TexelRange(sa, sb, size, span.from, span.fromLength);
    };
    // The whole texel edges nearest each end, inwards.
    const bool up = b > a;
    // Texels 2.5 to 6.25 over pixels 0 to 15 give whole edges 3 and 6, at pixels 2 and 14. The
    // spans are pixels 0 to 2 from texel 2, 2 to 14 from texels 3 to 5, and 14 to 15 from texel 6.
    // Mirrored coordinates round the other way, still inwards.
    const float wholeA = up ? std::ceil(a) : std::floor(a);
    const float wholeB = up ? std::floor(b) : std::ceil(b);
    // The whole edges have crossed, as for 2.2 to 2.8, which gives 3 and 2: no texel edge lies
    // between the ends.
    if (up ? wholeB < wholeA : wholeB > wholeA) {
        add(c0, c1, a, b);  // inside one texel
        return n;
    }
    const int pa = edgeAt(wholeA);
    const int pb = std::max(edgeAt(wholeB), pa);
    add(c0, pa, a, wholeA);
    add(pa, pb, wholeA, wholeB);
    add(pb, c1, wholeB, b);
    return n;
}

void StartImage() {
    // The static makes IMG_Init run once, however many backends are created.
    static const bool started = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!started)
        Log::Warning("SDL2_image has no PNG support: {}", IMG_GetError());
}

}  // namespace

// Takes over the renderer and the surface, while the window remains the caller's. A null surface_
// marks a backend that draws to a window and turns off the scaled-copy cache.
SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Window* window)
    : renderer_(renderer), surface_(surface), window_(window), text_(renderer, fonts_) {}

// Textures go before the renderer, because SDL frees a renderer's remaining textures with it and
// their pointers would then dangle. The surface goes last, as the software renderer draws into it.
SdlRenderBackend::~SdlRenderBackend() {
    text_.Clear();
    DropScaled(true);
    for (auto& [id, up] : textures_) {
        if (up.texture)
            SDL_DestroyTexture(up.texture);
        if (up.pixels)
            SDL_FreeSurface(up.pixels);
    }
    SDL_DestroyRenderer(renderer_);
    if (surface_)
        SDL_FreeSurface(surface_);
}

// The surface's pixel format set here is the one TextureFor converts pictures to. Each failure
// frees what was already made and returns nullptr.
std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateSoftware(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Software renderer of {}x{} refused", width, height);
        return nullptr;
    }
    StartImage();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("Software renderer: no {}x{} surface: {}", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Error("Software renderer not made: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, surface, nullptr));
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateForWindow(SDL_Window* window,
                                                                    bool vsync) {
    if (!window) {
        Log::Error("Window renderer refused: no window");
        return nullptr;
    }
    StartImage();
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (vsync)
        flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        Log::Warning("No accelerated renderer ({}); drawing in software", SDL_GetError());
        // The fallback asks for software alone, so the vsync request is not carried over.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        Log::Error("Window renderer not made: {}", SDL_GetError());
        return nullptr;
    }
    auto backend =
        std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(renderer, nullptr, window));
    Log::Info("Drawing with SDL's {} renderer", backend->RendererName());
    return backend;
}

// Asks SDL on each call, so a resized window is followed. This is the output in pixels, which may
// differ from the window's size on a high-density display.
int SdlRenderBackend::Width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderBackend::Height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

std::string SdlRenderBackend::RendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name)
        return {};
    return info.name;
}

// Returns nullptr only for a null reference. A picture that failed to upload still gives an entry,
// with a null `texture`, so callers have to check that too.
const SdlRenderBackend::Uploaded* SdlRenderBackend::TextureFor(const TextureRef& texture) {
    if (!texture)
        return nullptr;
    auto it = textures_.find(texture->Id());
    if (it != textures_.end())
        return &it->second;

    // The entry does not keep the source alive, which is how DropExpiredTextures can tell that it
    // has gone.
    Uploaded up{texture, nullptr, false, 0, 0};
    SDL_Surface* surface = nullptr;
    if (texture->IsEncoded()) {
        const auto bytes = texture->Bytes();
        // Reads the encoded bytes in place. The 1 passed to IMG_Load_RW makes it close the stream,
        // also when decoding fails.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (decoded) {
            surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(decoded);
        }
    } else {
        // Raw pixels are borrowed, not copied, so the surface is used only while `texture` is
        // held.
        surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(texture->Bytes().data()), texture->Width(), texture->Height(),
            32, texture->Width() * 4, SDL_PIXELFORMAT_RGBA32);
    }
    if (surface) {
        // Fully opaque pictures are copied without blending, which software does much faster.
        up.opaque = true;
        SDL_LockSurface(surface);
        // Reads alpha as the fourth byte, so it must run before the conversion to the output's
        // format. The first pixel that is not fully opaque ends both loops.
        for (int y = 0; up.opaque && y < surface->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                              static_cast<std::ptrdiff_t>(y) * surface->pitch;
            for (int x = 0; x < surface->w; ++x)
                if (row[x * 4 + 3] != 255) {
                    up.opaque = false;
                    break;
                }
        }
        SDL_UnlockSurface(surface);
        // Software copies fastest between surfaces of one pixel format: keep textures in the
        // output's.
        if (surface_ && surface->format->format != surface_->format->format) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, surface_->format->format, 0);
            if (converted) {
                SDL_FreeSurface(surface);
                surface = converted;
            }
        }
        // Taken from the decoded picture, since texel coordinates are computed from these.
        up.width = surface->w;
        up.height = surface->h;
        up.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        // Kept in software, where scaled parts of it are made: a copy of its own, as the
        // surface may show the texture's bytes.
        if (surface_ && up.texture && up.opaque)
            up.pixels = SDL_ConvertSurfaceFormat(surface, surface_->format->format, 0);
        SDL_FreeSurface(surface);
    }
    if (!up.texture)
        Log::Error("Texture '{}' could not be drawn: {}", texture->Name(), SDL_GetError());
    // A failure is kept too, so it is reported once and drawn flat.
    return &textures_.emplace(texture->Id(), up).first->second;
}

// Destroys textures that Uploaded pointers may refer to, so Draw calls it once its commands are
// finished.
void SdlRenderBackend::DropExpiredTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            if (it->second.pixels)
                SDL_FreeSurface(it->second.pixels);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// `key` must be the one the waiting indices were gathered under. Only batch_ is emptied: vertices_
// holds the whole frame, and later batches index into it.
void SdlRenderBackend::Flush(const BatchKey& key) {
    if (batch_.empty())
        return;
    // SDL keeps the blend mode on the texture for textured geometry and on the renderer for flat
    // geometry, so it is set where this batch will read it.
    const SDL_BlendMode mode = key.opaque ? SDL_BLENDMODE_NONE : ToSdl(key.blend);
    if (key.texture)
        SDL_SetTextureBlendMode(key.texture, mode);
    else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    if (SDL_RenderGeometry(renderer_, key.texture, vertices_.data(),
                           static_cast<int>(vertices_.size()), batch_.data(),
                           static_cast<int>(batch_.size())) != 0)
        Log::Error("Drawing failed: {}", SDL_GetError());
    batch_.clear();
}

// Needs six indices from `first`. Accepts two triangles of one colour that form an axis-aligned
// rectangle, in any corner order, and returns its box in float pixels.
bool SdlRenderBackend::IsUprightRect(const DrawList& list, std::uint32_t first, Box& box,
                                     SDL_Color& color) const {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    color = vertices_[list.indices[first]].color;
    for (std::uint32_t i = first; i < first + 6; ++i) {
        const SDL_Vertex& v = vertices_[list.indices[i]];
        if (v.color.r != color.r || v.color.g != color.g || v.color.b != color.b ||
            v.color.a != color.a)
            return false;
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    // Each triangle on three corners of the bounding box, the two sharing a diagonal: the
    // two halves of an upright rectangle. Corners are numbered by bits: right 1, bottom 2.
    unsigned corners[2] = {0, 0};
    for (std::uint32_t k = 0; k < 6; ++k) {
        const SDL_FPoint p = vertices_[list.indices[first + k]].position;
        // Exact comparison works because the box edges are copies of these same coordinates.
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1))
            return false;
        corners[k / 3] |= 1u << ((p.x == x1 ? 1 : 0) | (p.y == y1 ? 2 : 0));
    }
    auto three = [](unsigned m) {
        return m == 0b0111 || m == 0b1011 || m == 0b1101 || m == 0b1110;
    };
    // Top left, top right, bottom right give 0b1011 and top left, bottom right, bottom left give
    // 0b1101. They share 0b1001, a diagonal. Sharing 0b0011, the top side, would mean overlapping
    // triangles, so that is refused.
    const unsigned shared = corners[0] & corners[1];
    if (!three(corners[0]) || !three(corners[1]) || (shared != 0b1001 && shared != 0b0110))
        return false;
    box = {x0, y0, x1, y1};
    // Refuses boxes without area and infinite coordinates, which the span arithmetic could not
    // divide by or scale.
    return x1 > x0 && y1 > y0 && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) &&
           std::isfinite(y1);
}

bool SdlRenderBackend::ToOutputPixels(const Box& box, SDL_Rect& pixels) const {
    // Clamped while still floats, so far-off geometry cannot overflow an int.
    const float w = static_cast<float>(outputWidth_);
    const float h = static_cast<float>(outputHeight_);
    const float x0 = std::clamp(PixelEdge(box.x0), 0.0f, w);
    const float y0 = std::clamp(PixelEdge(box.y0), 0.0f, h);
    const float x1 = std::clamp(PixelEdge(box.x1), 0.0f, w);
    const float y1 = std::clamp(PixelEdge(box.y1), 0.0f, h);
    // A box from x 2.3 to 5.5 has edges 2 and 5, so it covers pixels 2, 3 and 4, whose centres lie
    // inside. A thin box may cover no centre and gives false.
    pixels = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
              static_cast<int>(y1 - y0)};
    return pixels.w > 0 && pixels.h > 0;
}

// False means the quad has to be drawn as triangles. True with `shows` false means it needs no
// drawing. CopyUprightQuad and OpaqueCopiesCover share this test, so the pixels counted as covered
// are those the copies will set.
bool SdlRenderBackend::PlanUprightQuad(const DrawList& list, std::uint32_t first,
                                       const Uploaded& up, QuadPlan& plan) const {
    Box box;
    if (!IsUprightRect(list, first, box, plan.color))
        return false;
    // One u on each vertical edge and one v on each horizontal one: the texture is shown
    // upright, perhaps mirrored, never turned or sheared.
    float u[2] = {0, 0}, v[2] = {0, 0};  // left, right; top, bottom
    bool hasU[2] = {false, false}, hasV[2] = {false, false};
    for (std::uint32_t k = 0; k < 6; ++k) {
        const SDL_Vertex& vertex = vertices_[list.indices[first + k]];
        const int right = vertex.position.x == box.x1 ? 1 : 0;
        const int bottom = vertex.position.y == box.y1 ? 1 : 0;
        // Two vertices on one edge disagree, so the texture is turned or sheared and a straight
        // copy would look different.
        if ((hasU[right] && u[right] != vertex.tex_coord.x) ||
            (hasV[bottom] && v[bottom] != vertex.tex_coord.y))
            return false;
        u[right] = vertex.tex_coord.x;
        v[bottom] = vertex.tex_coord.y;
        hasU[right] = hasV[bottom] = true;
    }
    // A copy cannot show anything beyond the texture's edges.
    auto inside = [](float t) { return t >= -kUvSlack && t <= 1 + kUvSlack; };
    if (!inside(u[0]) || !inside(u[1]) || !inside(v[0]) || !inside(v[1]))
        return false;

    plan.shows = ToOutputPixels(box, plan.shown);
    if (!plan.shows)
        return true;  // none of it shows
    const SDL_Rect& shown = plan.shown;
    const float tw = static_cast<float>(up.width), th = static_cast<float>(up.height);
    // The box is the full quad and `shown` its part on the output; AxisSpans needs both to find
    // the texels at a cut edge.
    plan.nx = AxisSpans(box.x0, box.x1, u[0] * tw, u[1] * tw, shown.x, shown.x + shown.w, up.width,
                        plan.xs);
    plan.ny = AxisSpans(box.y0, box.y1, v[0] * th, v[1] * th, shown.y, shown.y + shown.h, up.height,
                        plan.ys);
    if (plan.nx == 0 || plan.ny == 0)
        return false;
    // The spans list texels in rising order, so the mirroring is handed to SDL here.
    plan.flip = static_cast<SDL_RendererFlip>((u[1] < u[0] ? SDL_FLIP_HORIZONTAL : 0) |
                                              (v[1] < v[0] ? SDL_FLIP_VERTICAL : 0));
    return true;
}

// True means the quad is dealt with, even if none of it shows. On false nothing has been drawn and
// the caller adds its triangles to the batch.
bool SdlRenderBackend::CopyUprightQuad(const DrawList& list, std::uint32_t first,
                                       const Uploaded& up, std::uint64_t id,
                                       const BatchKey& batch) {
    QuadPlan plan;
    if (!PlanUprightQuad(list, first, up, plan))
        return false;
    if (!plan.shows)
        return true;
    const SDL_Color color = plan.color;
    const SDL_RendererFlip flip = plan.flip;
    const int nx = plan.nx, ny = plan.ny;
    const TexelSpan* xs = plan.xs;
    const TexelSpan* ys = plan.ys;

    // Triangles waiting from earlier quads must reach the output before this one.
    Flush(batch);
    SDL_SetTextureBlendMode(up.texture, batch.opaque ? SDL_BLENDMODE_NONE : ToSdl(batch.blend));
    // The tint is stored on the texture, which other draws share, so the old values are read here
    // and put back after the copies.
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(up.texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(up.texture, &a);
    SDL_SetTextureColorMod(up.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(up.texture, color.a);
    // Untinted opaque copies that scale, unclipped, are what SDL draws from its plain stretch:
    // the same stretch done once and kept gives the very same pixels.
    const bool plain = up.pixels && flip == SDL_FLIP_NONE && batch.opaque && !clipped_ &&
                       color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    // At most three spans each way, so nine copies at worst; a quad with whole texels at its ends
    // takes one.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const SDL_Rect from{xs[i].from, ys[j].from, xs[i].fromLength, ys[j].fromLength};
            const SDL_Rect at{xs[i].to, ys[j].to, xs[i].toLength, ys[j].toLength};
            // Same-size copies skip the cache, as there is no stretching to save. When CopyScaled
            // declines, the part is drawn in the normal way below.
            if (plain && (from.w != at.w || from.h != at.h) && CopyScaled(up, id, from, at))
                continue;
            const SDL_FRect to{static_cast<float>(xs[i].to), static_cast<float>(ys[j].to),
                               static_cast<float>(xs[i].toLength),
                               static_cast<float>(ys[j].toLength)};
            if (SDL_RenderCopyExF(renderer_, up.texture, &from, &to, 0, nullptr, flip) != 0)
                Log::Error("Drawing failed: {}", SDL_GetError());
        }
    SDL_SetTextureColorMod(up.texture, r, g, b);
    SDL_SetTextureAlphaMod(up.texture, a);
    return true;
}

void SdlRenderBackend::Draw(const DrawList& list) {
    // Counts calls of Draw; the caches measure age and consecutive use in these numbers.
    ++frame_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Color clear = ToSdl(list.hasCamera ? list.background : Color::Black());
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    // Without a camera or an output the frame is just black, and the sweep at the end is skipped
    // too.
    if (!list.hasCamera || w <= 0 || h <= 0) {
        SDL_RenderClear(renderer_);
        return;
    }
    // Set before the cover test and the clipping below, which read them through ToOutputPixels.
    outputWidth_ = w;
    outputHeight_ = h;

    // orthographicSize is half the view's height: 720 pixels at size 5 give 720 / 10 = 72 pixels a
    // unit.
    pixelsPerUnit_ = static_cast<float>(h) / (2.0f * list.orthographicSize);
    centreX_ = static_cast<float>(w) * 0.5f;
    centreY_ = static_cast<float>(h) * 0.5f;
    // Converted once for the whole list under the same indices, so a command's indices work on
    // vertices_ unchanged. The cover test already needs them.
    vertices_.resize(list.vertices.size());
    for (std::size_t i = 0; i < list.vertices.size(); ++i) {
        const DrawVertex& v = list.vertices[i];
        vertices_[i] = {ToPixels(v.position), ToSdl(v.color), {v.uv.x, v.uv.y}};
    }
    // A background of opaque tiles hides the clear colour everywhere: no need to fill first.
    if (!OpaqueCopiesCover(list))
        SDL_RenderClear(renderer_);

    BatchKey batch;
    int clip = -1;
    for (const DrawCommand& c : list.commands) {
        // SDL clips when geometry is submitted, so waiting triangles have to go out under the old
        // rectangle first.
        if (c.clip != clip) {
            Flush(batch);
            clip = c.clip;
            SetClip(list, clip);
        }
        if (c.text >= 0) {
            Flush(batch);
            DrawText(list, list.texts[static_cast<std::size_t>(c.text)]);
            continue;
        }
        // Nothing of it shows: SDL would only look at its triangles. The batch ends here, as
        // SDL may draw two triangles next to each other in a call as one rectangle.
        if (OffOutput(list, c)) {
            Flush(batch);
            continue;
        }
        BatchKey key;
        const Uploaded* up = TextureFor(c.texture);
        key.texture = up ? up->texture : nullptr;
        key.blend = c.blend;
        // Skips blending only where the result is the same: alpha blend, an opaque texture or
        // none, and full alpha on each vertex. One vertex at 254 makes the command blend. The
        // texture test comes first because `up` may be null.
        key.opaque = (!key.texture || up->opaque) && c.blend == BlendMode::Alpha;
        for (std::uint32_t i = c.firstIndex; key.opaque && i < c.firstIndex + c.indexCount; ++i)
            key.opaque = vertices_[list.indices[i]].color.a == 255;
        // One SDL call has one texture and one blend mode, so a change in either ends the batch.
        if (!(key == batch)) {
            Flush(batch);
            batch = key;
        }
        const std::uint32_t end = c.firstIndex + c.indexCount;
        Box box;
        SDL_Color color;
        SDL_Rect pixels;
        if (!key.texture && c.indexCount == 6 && IsUprightRect(list, c.firstIndex, box, color)) {
            // Filled as a rectangle, which software does far faster than two triangles.
            if (ToOutputPixels(box, pixels)) {
                Flush(batch);
                SDL_SetRenderDrawBlendMode(renderer_,
                                           key.opaque ? SDL_BLENDMODE_NONE : ToSdl(key.blend));
                SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
                SDL_RenderFillRect(renderer_, &pixels);
            }
            continue;
        }
        // Shared by both loops: indices left over after the last full group of six, and shapes
        // without a texture, go on to the second one.
        std::uint32_t i = c.firstIndex;
        if (key.texture) {
            // Quad by quad: upright ones are copied, which software does far faster.
            for (; i + 6 <= end; i += 6) {
                if (CopyUprightQuad(list, i, *up, c.texture->Id(), batch))
                    continue;
                // A refused quad joins the batch, and its neighbours may still be copied;
                // CopyUprightQuad flushes first, so the order holds.
                for (std::uint32_t k = i; k < i + 6; ++k)
                    batch_.push_back(static_cast<int>(list.indices[k]));
            }
        }
        for (; i < end; ++i)
            batch_.push_back(static_cast<int>(list.indices[i]));
    }
    Flush(batch);
    // SDL keeps its clip rectangle from frame to frame, so it is lifted here.
    if (clip >= 0)
        SetClip(list, -1);

    // Runs after the last command, when no cached texture is waiting to be drawn.
    if (frame_ % kSweepEvery == 0) {
        text_.Evict(frame_, kTextKeepFrames);
        DropScaled(false);
        DropExpiredTextures();
    }
}

// Draws a stretched part from a kept texture, or returns false so that the caller stretches it
// itself. A part needs use in two frames running before its texture is made. up.pixels and
// surface_ must be set; the caller's `plain` test sees to that.
bool SdlRenderBackend::CopyScaled(const Uploaded& up, std::uint64_t id, const SDL_Rect& from,
                                  const SDL_Rect& to) {
    // Holds the source part and the size on screen but not the position, so a part that moves
    // keeps its texture.
    const ScaledKey key{id, from.x, from.y, from.w, from.h, to.w, to.h};
    std::size_t hash = std::hash<std::uint64_t>{}(id);
    for (int v : {from.x, from.y, from.w, from.h, to.w, to.h})
        hash = hash * 1000003u ^ static_cast<std::size_t>(v);
    // Among a few slots: this part's, else an empty one, else the one unused longest.
    Scaled* slot = nullptr;
    Scaled* victim = nullptr;
    // An empty slot does not end the search, because DropScaled may have cleared it in front of
    // the wanted key.
    for (std::size_t probe = 0; probe < 8 && !slot; ++probe) {
        Scaled& s = scaled_[(hash + probe) % kScaledSlots];
        if (s.key == key)
            slot = &s;
        else if (!victim || (victim->key.texture != 0 &&
                             (s.key.texture == 0 || s.lastFrame < victim->lastFrame)))
            victim = &s;
    }
    if (!slot) {
        // A part used in this frame or the last keeps its slot: at frame 50, one last used at 49
        // stays and one from 48 gives way. This keeps two live parts from pushing each other out
        // in turn.
        if (victim->key.texture != 0 && victim->lastFrame + 1 >= frame_)
            return false;  // the slots here are all in use
        if (victim->texture) {
            SDL_DestroyTexture(victim->texture);
            scaledPixels_ -= static_cast<long>(victim->key.width) * victim->key.height;
        }
        *victim = Scaled{key, nullptr, 0, 0};
        slot = victim;
    }
    // Counts frames in a row, with several uses in one frame counting once. Use in frames 7 and 8
    // gives 1 and 2; after a gap at 9, frame 10 starts again at 1.
    if (slot->lastFrame != frame_) {
        slot->streak = slot->lastFrame + 1 == frame_ ? slot->streak + 1 : 1;
        slot->lastFrame = frame_;
    }
    const long pixels = static_cast<long>(to.w) * to.h;
    // The limit is four outputs' worth of pixels: at 320 by 180, 4 * 57600 = 230400. Past it,
    // parts already made stay in use and new ones are declined.
    if (!slot->texture) {
        // Made for parts that come back, within a few screens' worth of pixels.
        if (slot->streak < 2 || scaledPixels_ + pixels > 4L * outputWidth_ * outputHeight_)
            return false;
        SDL_Surface* scaled =
            SDL_CreateRGBSurfaceWithFormat(0, to.w, to.h, 32, surface_->format->format);
        if (!scaled)
            return false;
        // The blit must replace pixels unchanged, without the blending or tint a surface can
        // carry.
        SDL_SetSurfaceBlendMode(up.pixels, SDL_BLENDMODE_NONE);
        SDL_SetSurfaceColorMod(up.pixels, 255, 255, 255);
        SDL_SetSurfaceAlphaMod(up.pixels, 255);
        SDL_Rect source = from;
        SDL_Rect whole{0, 0, to.w, to.h};
        if (SDL_BlitScaled(up.pixels, &source, scaled, &whole) == 0)
            slot->texture = SDL_CreateTextureFromSurface(renderer_, scaled);
        SDL_FreeSurface(scaled);
        if (!slot->texture)
            return false;
        SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_NONE);
        // Counted only once the texture exists, so the total matches what is really held.
        scaledPixels_ += pixels;
    }
    if (SDL_RenderCopy(renderer_, slot->texture, nullptr, &to) != 0)
        Log::Error("Drawing failed: {}", SDL_GetError());
    // True even if the copy failed: the failure is logged and the caller does not draw the part
    // again.
    return true;
}

// With `all` false, drops parts unused for kTextKeepFrames. One last used at frame 100 survives
// the sweep at 360 (100 + 300 > 360) and goes at 480.
void SdlRenderBackend::DropScaled(bool all) {
    for (Scaled& s : scaled_) {
        if (s.key.texture == 0 || (!all && s.lastFrame + kTextKeepFrames > frame_))
            continue;
        if (s.texture)
            SDL_DestroyTexture(s.texture);
        s = Scaled{};
    }
    if (all)
        scaledPixels_ = 0;
    else {
        // Summed afresh from the textures that remain, after the loop dropped some without
        // subtracting them.
        scaledPixels_ = 0;
        for (const Scaled& s : scaled_)
            if (s.texture)
                scaledPixels_ += static_cast<long>(s.key.width) * s.key.height;
    }
}

// Tests the bounding box, so a slanted shape that misses the output may still be passed on; that
// costs time, not correctness.
bool SdlRenderBackend::OffOutput(const DrawList& list, const DrawCommand& c) const {
    if (c.indexCount == 0)
        return false;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::uint32_t i = c.firstIndex, end = c.firstIndex + c.indexCount; i < end; ++i) {
        const SDL_FPoint p = vertices_[list.indices[i]].position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // A pixel's margin for SDL's rounding of the corners.
    const float w = static_cast<float>(outputWidth_), h = static_cast<float>(outputHeight_);
    return x1 < -1 || y1 < -1 || x0 > w + 1 || y0 > h + 1;
}

// True only when the output is shown to be fully covered, so the clear can be skipped. False is
// the cautious answer and merely costs a clear. Needs this frame's vertices_ and output size, and
// uploads textures it meets for the first time.
bool SdlRenderBackend::OpaqueCopiesCover(const DrawList& list) {
    // The pixels every unclipped opaque copy and fill will set, whatever was there before.
    constexpr std::size_t kMaxRects = 256;
    cover_.clear();
    for (const DrawCommand& c : list.commands) {
        // Commands left out here just add no cover. Clipped ones may set fewer pixels than their
        // shape suggests, and additive ones depend on what was there before.
        if (c.text >= 0 || c.clip >= 0 || c.blend != BlendMode::Alpha || c.indexCount % 6 != 0)
            continue;
        const Uploaded* up = c.texture ? TextureFor(c.texture) : nullptr;
        if (c.texture && (!up || !up->texture || !up->opaque))
            continue;
        bool opaque = true;
        for (std::uint32_t i = c.firstIndex; opaque && i < c.firstIndex + c.indexCount; ++i)
            opaque = vertices_[list.indices[i]].color.a == 255;
        if (!opaque)
            continue;
        if (!up) {
            Box box;
            SDL_Color color;
            SDL_Rect pixels;
            // The same conditions under which Draw fills a rectangle, so the counted pixels are
            // those it will set.
            if (c.indexCount == 6 && IsUprightRect(list, c.firstIndex, box, color) &&
                ToOutputPixels(box, pixels))
                cover_.push_back(pixels);
            continue;
        }
        for (std::uint32_t i = c.firstIndex; i + 6 <= c.firstIndex + c.indexCount; i += 6) {
            QuadPlan plan;
            if (PlanUprightQuad(list, i, *up, plan) && plan.shows)
                cover_.push_back(plan.shown);
        }
        // Limits the work below, where each band looks at each rectangle; past the limit the
        // screen is simply cleared.
        if (cover_.size() > kMaxRects)
            return false;
    }
    if (cover_.empty())
        return false;
    // Band by band between the rectangles' top and bottom edges, the spans must close up.
    bands_.clear();
    // With the output's own edges in the list, an uncovered strip at the top or bottom becomes a
    // band without spans and fails.
    bands_.push_back(0);
    bands_.push_back(outputHeight_);
    for (const SDL_Rect& r : cover_) {
        bands_.push_back(r.y);
        bands_.push_back(r.y + r.h);
    }
    std::sort(bands_.begin(), bands_.end());
    bands_.erase(std::unique(bands_.begin(), bands_.end()), bands_.end());
    // No rectangle begins or ends inside a band, so each spans its full height or misses it, and
    // one sweep from left to right decides it.
    for (std::size_t b = 0; b + 1 < bands_.size(); ++b) {
        const int top = bands_[b], bottom = bands_[b + 1];
        if (top < 0 || bottom > outputHeight_)
            continue;
        spans_.clear();
        for (const SDL_Rect& r : cover_)
            if (r.y <= top && r.y + r.h >= bottom)
                spans_.push_back({r.x, r.x + r.w});
        std::sort(spans_.begin(), spans_.end());
        int reach = 0;
        for (const auto& [from, to] : spans_) {
            // Spans 0 to 60 and 50 to 100 close up, reaching 100. With 61 to 100 as the second, 61
            // > 60 leaves a gap at pixel 60.
            if (from > reach)
                return false;
            reach = std::max(reach, to);
        }
        if (reach < outputWidth_)
            return false;
    }
    return true;
}

void SdlRenderBackend::SetClip(const DrawList& list, int clip) {
    // An index of -1 or past the list lifts the clipping. CopyUprightQuad reads clipped_ and
    // leaves the scaled cache aside while it is set.
    clipped_ = clip >= 0 && static_cast<std::size_t>(clip) < list.clips.size();
    if (!clipped_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const ClipRect& c = list.clips[static_cast<std::size_t>(clip)];
    const SDL_FPoint a = ToPixels(c.min);
    const SDL_FPoint b = ToPixels(c.max);
    // Sorted again because the smaller view coordinate need not be the smaller pixel coordinate.
    Box box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    SDL_Rect pixels;
    if (!ToOutputPixels(box, pixels))
        pixels = {0, 0, 0, 0};
    // SDL reads an empty rectangle as "no clipping"; one pixel off screen shows nothing.
    if (pixels.w <= 0 || pixels.h <= 0)
        pixels = {-1, -1, 1, 1};
    SDL_RenderSetClipRect(renderer_, &pixels);
}

// Works in three passes: gather pieces and measure each line, add up the heights, then place and
// draw. Alignment needs a line's full width and the block's full height, so nothing can be drawn
// during the first pass.
void SdlRenderBackend::DrawText(const DrawList& list, const TextDraw& text) {
    // The length of axisY is the number of view units in one local unit, so the raster size
    // follows the text's own scale.
    const float localToView = std::sqrt(text.axisY.x * text.axisY.x + text.axisY.y * text.axisY.y);
    const float pixelsPerLocal = localToView * pixelsPerUnit_;
    // Written this way round so that NaN is refused along with zero and negative scales.
    if (!(pixelsPerLocal > 0))
        return;

    // Lines of pieces, each piece one script of one size run.
    pieces_.clear();
    lines_.clear();
    lines_.push_back({});
    float lastSize = 0;
    for (const TextRun& run : list.RunsOf(text)) {
        std::string_view rest = list.RunText(run);
        lastSize = run.size;
        while (true) {
            const std::size_t newline = rest.find('\n');
            const std::string_view part = rest.substr(0, newline);
            // Fetched again on each round, because push_back below may move the lines. A size run
            // without a newline continues the same line, so pieces of several sizes can share one.
            Line& line = lines_.back();
            if (line.direction < 0)
                line.direction = LineDirection(part);
            const int pixels = TextRasterCache::QuantizePixels(run.size * pixelsPerLocal);
            ItemizeScripts(part, scripts_);
            for (const ScriptRun& s : scripts_) {
                // Too small to raster; leaving here also keeps the division by `pixels` below from
                // meeting zero.
                if (pixels == 0)
                    break;
                const auto* e =
                    text_.Get(part.substr(s.begin, s.end - s.begin), s.script, pixels, frame_);
                if (!e)
                    continue;
                // Turns raster pixels back into local units, which evens out the rounding of the
                // pixel size. For size 2 at 32 pixels k is 0.0625, so a piece 64 pixels wide takes
                // 4 units.
                const float k = run.size / static_cast<float>(pixels);
                pieces_.push_back({e, k});
                ++line.count;
                line.width += static_cast<float>(e->width) * k;
                // The largest ascent and line skip win, so pieces of different sizes stand on one
                // baseline and the tallest fits.
                line.ascent = std::max(line.ascent, static_cast<float>(e->ascent) * k);
                line.height = std::max(line.height, static_cast<float>(e->lineSkip) * k);
            }
            if (newline == std::string_view::npos)
                break;
            // A newline at the very end still opens a line, which counts towards the height.
            rest.remove_prefix(newline + 1);
            Line next;
            next.first = pieces_.size();
            lines_.push_back(next);
        }
    }
    // Empty lines keep the height of the text around them.
    float total = 0;
    for (Line& line : lines_) {
        if (line.height == 0) {
            // Uses the size of the last run: at size 2 the empty line is 2.4 high with an ascent
            // of 1.8.
            line.height = lastSize * 1.2f;
            line.ascent = lastSize * 0.9f;
        }
        total += line.height;
    }

    float top = 0;
    // Local y grows upwards and lines go down from `top`. With a total of 6, Middle starts at 3
    // and ends at -3.
    switch (text.verticalAlignment) {
        case TextVerticalAlignment::Top:
            top = 0;
            break;
        case TextVerticalAlignment::Middle:
            top = total * 0.5f;
            break;
        case TextVerticalAlignment::Bottom:
            top = total;
            break;
    }
    const SDL_Color color = ToSdl(text.color);
    auto corner = [&](float x, float y) {
        const Vec2 view = text.origin + text.axisX * x + text.axisY * y;
        return SDL_Vertex{ToPixels(view), color, {0, 0}};
    };
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    for (const Line& line : lines_) {
        // All pieces of the line hang on this height.
        const float baseline = top - line.ascent;
        float x = 0;
        switch (text.alignment) {
            case TextAlignment::Left:
                x = 0;
                break;
            case TextAlignment::Center:
                x = -line.width * 0.5f;
                break;
            case TextAlignment::Right:
                x = -line.width;
                break;
        }
        // Pieces are stored in reading order. With first 4 and count 3, a right-to-left line takes
        // 6, 5, 4, while x still grows to the right.
        for (std::size_t n = 0; n < line.count; ++n) {
            // Right-to-left lines show their runs from the last to the first.
            const std::size_t i =
                line.direction == 1 ? line.first + line.count - 1 - n : line.first + n;
            const Piece& p = pieces_[i];
            const float width = static_cast<float>(p.entry->width) * p.scale;
            // A piece without a texture draws nothing but still moves x by its width.
            if (p.entry->texture) {
                const float y0 = baseline + static_cast<float>(p.entry->ascent) * p.scale;
                const float y1 = y0 - static_cast<float>(p.entry->height) * p.scale;
                // The corners pass through the text's axes, so rotated text works, which a plain
                // rectangle copy would not allow.
                SDL_Vertex quad[4] = {corner(x, y0), corner(x + width, y0), corner(x + width, y1),
                                      corner(x, y1)};
                quad[1].tex_coord = {1, 0};
                quad[2].tex_coord = {1, 1};
                quad[3].tex_coord = {0, 1};
                SDL_RenderGeometry(renderer_, p.entry->texture, quad, 4, kQuad, 6);
            }
            x += width;
        }
        top -= line.height;
    }
}

// Gives an empty bitmap on failure; CapturePng recognises it by its zero width. An output without
// pixels is caught before SDL is asked to read.
Bitmap SdlRenderBackend::ReadPixels() const {
    Bitmap b;
    SDL_GetRendererOutputSize(renderer_, &b.width, &b.height);
    b.rgba.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height) * 4);
    if (b.rgba.empty() || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                               b.rgba.data(), b.width * 4) != 0) {
        Log::Error("Frame not read: {}", SDL_GetError());
        return {};
    }
    return b;
}

// Scales below 1 count as 1. The enlargement repeats pixels of the finished frame and draws
// nothing again.
bool SdlRenderBackend::CapturePng(const std::string& path, int scale) {
    const Bitmap frame = ReadPixels();
    if (frame.width == 0)
        return false;
    return SavePng(frame.Scaled(std::max(scale, 1)), path);
}

// Without a window there is nothing to show; the frame stays in the surface for ReadPixels.
void SdlRenderBackend::Present() {
    if (window_)
        SDL_RenderPresent(renderer_);
}

}  // namespace eng
