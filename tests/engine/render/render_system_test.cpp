/*
 * Runs whole engine frames and checks what RenderSystem leaves behind: the commands in the draw
 * list, the frame count and the log. The fixture supplies the engine for the first two tests. The
 * last test builds two engines, so there the engine that is current when an object is created
 * decides which one draws it.
 */
#include "engine/render/render_system.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "render_fixture.hpp"

using namespace eng;
using render_test::RenderFixture;

namespace {

// Starts a command and fails halfway, as a faulty game renderer might.
class FailingRenderer final : public Renderer {
public:
    void Draw(DrawBuilder& out) const override {
        out.Begin(KeyAt(0), BlendMode::Alpha, nullptr);
        out.Vertex({0, 0}, Color::White());
        throw std::runtime_error("mesh gone");
    }
};

using RenderSystemTest = RenderFixture;

}  // namespace

TEST_F(RenderSystemTest, AFailingRendererIsLoggedAndTheRestStillDraw) {
    auto& broken = Add<FailingRenderer>("broken");
    auto& ball = Add<SpriteRenderer>("ball");
    ball.sprite = Sprite::Circle(1);
    LogCapture log;
    const DrawList& list = Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "mesh gone"), 1);
    // FailingRenderer had begun a command and added a vertex before it threw, so an empty result
    // means the half-built command was taken back out.
    EXPECT_TRUE(list.CommandsOf(broken.Id()).empty());
    EXPECT_EQ(list.CommandsOf(ball.Id()).size(), 1u);
    EXPECT_EQ(render.FramesRendered(), 1u);
}

TEST_F(RenderSystemTest, ScreenshotsAreDroppedHeadless) {
    LogCapture log;
    render.CaptureScreenshot("shot.png");
    Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "nothing is drawn headless"), 1);
}

TEST(RenderSystemEngines, EachEngineDrawsOnlyItsOwnRenderers) {
    Engine first;
    RenderSystem& firstRender = first.AddSystem<RenderSystem>();
    // CreateObject names no engine and uses the current one, so these objects must be made before
    // second is constructed.
    CreateObject("cam").AddComponent<Camera>();
    auto& a = CreateObject("a").AddComponent<SpriteRenderer>();
    a.sprite = Sprite::Circle(1);

    Engine second;  // now the current one
    RenderSystem& secondRender = second.AddSystem<RenderSystem>();
    CreateObject("spacer");  // so the two renderers' ids differ
    CreateObject("cam").AddComponent<Camera>();
    auto& b = CreateObject("b").AddComponent<SpriteRenderer>();
    b.sprite = Sprite::Circle(1);
    // With equal ids the owner checks below could not tell one engine's renderer from the other's.
    ASSERT_NE(a.Id(), b.Id());
    EXPECT_EQ(RenderSystem::Current(), &secondRender);
    second.Frame(1.0f / 60.0f);
    EXPECT_EQ(secondRender.LastDrawList().commands.size(), 1u);
    EXPECT_EQ(secondRender.LastDrawList().commands[0].key.owner, b.Id());

    first.MakeCurrent();
    EXPECT_EQ(RenderSystem::Current(), &firstRender);
    first.Frame(1.0f / 60.0f);
    ASSERT_EQ(firstRender.LastDrawList().commands.size(), 1u);
    EXPECT_EQ(firstRender.LastDrawList().commands[0].key.owner, a.Id());
    second.MakeCurrent();
}
