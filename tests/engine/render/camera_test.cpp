/*
 * Checks the orthographic camera's mapping between world units and screen pixels, its refusal of
 * unusable sizes, and the choice of the main camera. Each test creates cameras through a shared
 * helper inside a live engine, with the static screen size reset around it. Projection cases are
 * run in both directions, so an error in either conversion shows up against the same pair of
 * points.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

using namespace eng;

namespace {

class CameraTest : public ::testing::Test {
protected:
    CameraTest() { Screen::ResetSize(); }
    // The screen size is static, so a size set by one test would otherwise carry over into the
    // next.
    ~CameraTest() override { Screen::ResetSize(); }

    Camera& Make(const char* name, Vec3 position, float size) {
        SceneObject& o = CreateObject(name);
        o.GetTransform().SetPosition(position);
        Camera& c = o.AddComponent<Camera>();
        c.SetOrthographicSize(size);
        return c;
    }

    Engine engine;
};

// A hundredth of a pixel, or a thousandth of a unit: what float positions near 30 allow.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace

TEST_F(CameraTest, ProjectsWorldToScreenPixelsForTheSizeAndScreen) {
    struct Case {
        const char* what;
        int screenW, screenH;
        Vec3 camera;
        float size;
        Vec3 world;
        Vec3 screen;  // pixels from the bottom-left corner; z in front of the camera
    };
    // Pixels per unit are the screen height over twice the size: 1920 / (2 * 5) = 192. World (1,
    // -2, -1) then lands at 540 + 192 = 732 and 960 - 384 = 576, with depth -1 + 15 = 14.
    const Case cases[] = {
        {"centre", 1080, 1920, {0, 0, -15}, 5, {0, 0, 0}, {540, 960, 15}},
        {"top edge", 1080, 1920, {0, 0, -15}, 5, {0, 5, 0}, {540, 1920, 15}},
        {"192 px a unit", 1080, 1920, {0, 0, -15}, 5, {1, -2, -1}, {732, 576, 14}},
        {"play size, camera up the level",
         1080,
         1920,
         {3, 20, -15},
         13.5f,
         {3, 33.5f, 0},
         {540, 1920, 15}},
        {"right edge of a 720x1280 screen",
         720,
         1280,
         {0, 0, -15},
         10,
         {5.625f, 0, 0},
         {720, 640, 15}},
        {"landscape", 1920, 1080, {0, 0, -10}, 5, {-8.8888889f, -5, 2}, {0, 0, 12}},
        {"level-load zoom", 1080, 1920, {0, 30, -15}, 0.2f, {0.1f, 30.1f, 0}, {1020, 1440, 15}},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.screenW, c.screenH);
        Camera& cam = Make(c.what, c.camera, c.size);
        ExpectNear(cam.WorldToScreenPoint(c.world), c.screen, c.what, 1e-2f);
        // The depth in c.screen.z is what lets the inverse recover the world z.
        ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world, c.what);
        Destroy(cam.GetSceneObject());
    }
}

TEST_F(CameraTest, ScreenCornersAtADepthAndARotatedView) {
    // Size 8 is half the view's height; half its width is 8 * 1080 / 1920 = 4.5.
    Camera& cam = Make("cam", {2, 10, -15}, 8);
    // The top-right corner one unit in front of the camera, as the missile's spawn reads it.
    ExpectNear(cam.ScreenToWorldPoint({1080, 1920, 1}), {2 + 4.5f, 18, -14}, "top right");
    ExpectNear(cam.ScreenToWorldPoint({0, 0, 0}), {2 - 4.5f, 2, -15}, "bottom left");

    // Turned a quarter to the left, the camera's right is the world's up.
    cam.GetTransform().SetEulerAngles({0, 0, 90});
    // At size 8 the view is 16 units high, so one unit is 120 pixels. The point one unit above the
    // camera therefore shows 120 pixels right of centre once the view is turned.
    const float ppu = 1920.0f / 16.0f;
    ExpectNear(cam.WorldToScreenPoint({2, 11, 0}), {540 + ppu, 960, 15}, "turned");
    ExpectNear(cam.ScreenToWorldPoint({540 + ppu, 960, 15}), {2, 11, 0}, "turned back");
}

TEST_F(CameraTest, RefusesSizesThatCannotShowAnything) {
    Camera& cam = Make("cam", {}, 13.5f);
    LogCapture log;
    // NaN fails every ordered comparison, so a plain test for size <= 0 would let it through.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY})
        cam.SetOrthographicSize(bad);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "orthographic size"), 4);
    EXPECT_EQ(cam.OrthographicSize(), 13.5f);
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraThenTheOldest) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = Make("first", {}, 5);
    Camera& second = Make("second", {}, 5);
    EXPECT_EQ(Camera::Main(), &first);

    second.GetSceneObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &second);

    // A disabled component and an inactive object both take a camera out of the choice, even a
    // tagged one.
    second.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
    first.GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}
