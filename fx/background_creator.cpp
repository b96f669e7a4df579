/*
 * Lays a grid of sprite tiles under this object once, at Start. It derives the column and row
 * counts from the camera, screen and sprite sizes, rejects unusable input or an excessive count
 * before creating anything, then makes the tiles and keeps references to them in gos.
 */
#include "fx/background_creator.hpp"

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/world.hpp"

namespace vindle {

void BackgroundCreator::Start() {
    const eng::Camera* camera = eng::Camera::Main();
    const eng::PixelRect pixels = tile.TextureRect();
    const float p = tile.pixelsPerUnit;
    // The sizes and p are divisors below, so zero must stop here; !(p > 0) also catches NaN.
    if (!camera || tile.IsEmpty() || pixels.width <= 0 || pixels.height <= 0 || !(p > 0)) {
        eng::Log::Error(
            "BackgroundCreator '{}': needs a main camera and a tile sprite with a texture and "
            "pixels per unit; no tiles made",
            Name());
        return;
    }
    const float o = camera->OrthographicSize();
    const float w = static_cast<float>(eng::Screen::Width());
    const float h = static_cast<float>(eng::Screen::Height());
    const float tw = static_cast<float>(pixels.width);
    const float th = static_cast<float>(pixels.height);
    // 2 * o is the view's height in units, and w / h turns that into its width. With o = 5, a 1080
    // x 1920 screen, p = 100 and a 256-pixel square tile, across is 2 and up is 3, giving 6
    // columns and 8 rows.
    const double across = std::floor(p * (2 * o * w / h) / tw);
    const double up = std::floor(p * 2 * o / th);
    // Checked as doubles, before the casts, because a huge count would not fit an int.
    if (2 * across + 2 > kMaxTiles || 2 * up + 2 > kMaxTiles ||
        (2 * across + 2) * (2 * up + 2) > kMaxTiles) {
        eng::Log::Error(
            "BackgroundCreator '{}': the tile is too small for the view ({} x {} "
            "tiles); no tiles made",
            Name(), 2 * across + 2, 2 * up + 2);
        return;
    }
    const int n = 2 * static_cast<int>(across) + 2;
    const int m = 2 * static_cast<int>(up) + 2;

    const float stepX = tw / p;
    const float stepY = th / p;
    eng::Transform& parent = GetTransform();
    gos.reserve(gos.size() + static_cast<std::size_t>(n * m));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            eng::SceneObject& copy = eng::CreateObject("BG Tile", &parent);
            auto& renderer = copy.AddComponent<eng::SpriteRenderer>();
            renderer.sprite = tile;
            renderer.SetSortingLayerName("Background");
            eng::Transform& t = copy.GetTransform();
            t.SetPosition({stepX * static_cast<float>(j) - stepX * static_cast<float>(n) / 2,
                           stepY * static_cast<float>(i) - stepY * static_cast<float>(m) / 2, 0});
            t.SetRotation(eng::Quat::Identity());
            // Rows are the outer loop, so in a list that began empty, row i and column j is at i *
            // n + j.
            gos.emplace_back(&copy);
        }
    }
}

}  // namespace vindle
