#pragma once
// An engine drawing through the software backend into a 360 x 640 surface, with the virtual
// screen set to the same size, and a main camera at (0, 0, -15), size 5: 64 pixels per unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl/bitmap.hpp"
#include "engine/render/sdl/sdl_render_backend.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace render_sdl_test {

inline constexpr int kWidth = 360;
inline constexpr int kHeight = 640;
inline const eng::Color kBackground{0.1f, 0.1f, 0.1f, 1};

class SoftwareFixture : public ::testing::Test {
protected:
    SoftwareFixture() {
        eng::Screen::SetSize(kWidth, kHeight);
        eng::SortingLayers::ResetLayers();
        auto made = eng::SdlRenderBackend::CreateSoftware(kWidth, kHeight);
        backend = made.get();
        render = &engine.AddSystem<eng::RenderSystem>(std::move(made));
        eng::SceneObject& o = eng::CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.GetTransform().SetPosition({0, 0, -15});
        camera = &o.AddComponent<eng::Camera>();
        camera->SetBackgroundColor(kBackground);
    }
    ~SoftwareFixture() override {
        eng::Screen::ResetSize();
        for (const auto& dir : temporary_)
            std::filesystem::remove_all(dir);
    }

    void SetUp() override { ASSERT_NE(backend, nullptr) << "no software renderer"; }

    template <class R>
    R& Add(const std::string& name, eng::Vec3 position = {}) {
        eng::SceneObject& o = eng::CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o.AddComponent<R>();
    }

    eng::Bitmap Frame() {
        engine.Frame(1.0f / 60.0f);
        return backend->ReadPixels();
    }

    /// The pixel under a world point.
    eng::Rgba8 At(const eng::Bitmap& b, eng::Vec3 world) const {
        const eng::Vec3 s = camera->WorldToScreenPoint(world);
        return b.At(static_cast<int>(s.x), b.height - 1 - static_cast<int>(s.y));
    }

    /// A fresh folder under the system's temporary one, removed with the fixture.
    std::string TempFolder(const std::string& name) {
        // The process id keeps parallel runs (two build trees) apart.
        const auto dir = std::filesystem::path(::testing::TempDir()) /
                         ("vindle_render_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        temporary_.push_back(dir);
        return dir.string();
    }

    eng::Engine engine;
    eng::SdlRenderBackend* backend = nullptr;
    eng::RenderSystem* render = nullptr;
    eng::Camera* camera = nullptr;

private:
    std::vector<std::filesystem::path> temporary_;
};

inline bool Near(eng::Rgba8 a, eng::Color b, int tolerance = 3) {
    auto ch = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return std::abs(a.r - ch(b.r)) <= tolerance && std::abs(a.g - ch(b.g)) <= tolerance &&
           std::abs(a.b - ch(b.b)) <= tolerance;
}

inline std::string Show(eng::Rgba8 p) {
    return "rgba(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) +
           "," + std::to_string(p.a) + ")";
}

/// Pixels in [x0, x1) x [y0, y1) (image rows from the top) brighter than the background.
inline int LitPixels(const eng::Bitmap& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, b.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, b.width); ++x)
            if (b.At(x, y).r > 128)
                ++n;
    return n;
}

}  // namespace render_sdl_test
