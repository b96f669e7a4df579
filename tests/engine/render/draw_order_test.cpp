/*
 * Checks the order in which renderers reach the draw list and which of them reach it. Tests place
 * circles with a chosen layer, order, queue and depth, run a frame, and translate the owner ids in
 * the resulting commands back to names. The sorting layer list is static state that some tests
 * replace; the base fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "render_fixture.hpp"

using namespace eng;
using render_test::RenderFixture;

namespace {

struct Placed {
    const char* name;
    const char* layer;
    int order;
    int queue;
    float z;
};

class DrawOrder : public RenderFixture {
protected:
    // Names of the renderers in the order their commands are drawn.
    std::vector<std::string> Drawn() {
        const DrawList& list = Frame();
        std::vector<std::string> names;
        // Consecutive commands of one renderer collapse into a single name. If another renderer's
        // command came between them, the name would appear twice, so a broken grouping shows in
        // the result. This relies on names being distinct within a test.
        for (const DrawCommand& c : list.commands)
            for (const auto& [id, name] : made_)
                if (id == c.key.owner && (names.empty() || names.back() != name))
                    names.push_back(name);
        return names;
    }

    SpriteRenderer& Place(const Placed& p) {
        auto& r = Add<SpriteRenderer>(p.name, {0, 0, p.z});
        r.sprite = Sprite::Circle(1);
        r.SetSortingLayerName(p.layer);
        r.SetSortingOrder(p.order);
        // Each renderer starts with a material of its own, so this queue does not leak to the
        // others.
        r.SharedMaterial()->renderQueue = p.queue;
        made_.emplace_back(r.Id(), p.name);
        return r;
    }

    std::vector<std::pair<std::uint64_t, std::string>> made_;
};

}  // namespace

TEST_F(DrawOrder, LayerThenOrderThenQueueThenFarToNearThenCreation) {
    // Made in an order unlike the draw order, so creation order alone cannot pass.
    const Placed scene[] = {
        {"tutorial hand", "Tutorial", -100, 3000, 0},
        {"ball", "Default", 0, 3000, -1},  // nearer than the board: on top of it
        {"board", "Default", 0, 3000, 0},
        {"flag", "Default", 5, 3000, 0},
        {"opaque decal", "Default", 5, 2000, 0},
        {"shadow", "Shadow", 50, 3000, -5},
        {"background", "Background", 100, 3000, -14},
        {"twin b", "Selected", 0, 3000, 0},
        {"twin a", "Selected", 0, 3000, 0},
    };
    for (const Placed& p : scene)
        Place(p);

    // The layer outranks the rest: "background" comes first despite order 100 and "tutorial hand"
    // last despite -100. In Default, order 0 precedes 5, "board" at z 0 is farther than "ball" at
    // -1, and queue 2000 precedes 3000. The twins tie on everything, so creation order decides.
    EXPECT_EQ(Drawn(),
              (std::vector<std::string>{"background", "shadow", "board", "ball", "opaque decal",
                                        "flag", "twin b", "twin a", "tutorial hand"}));
}

TEST_F(DrawOrder, TheLayerListDecidesAndUnknownNamesAreRefused) {
    auto& top = Place({"top", "Tutorial", 0, 3000, 0});
    Place({"back", "Background", 0, 3000, 0});

    SortingLayers::SetLayers({"Tutorial", "Default", "Background"});
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"top", "back"}));

    LogCapture log;
    top.SetSortingLayerName("Foreground");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "no sorting layer named \"Foreground\""), 1);
    EXPECT_EQ(top.SortingLayerName(), "Tutorial");

    SortingLayers::SetLayers({"Background", "Tutorial"});  // no Default: refused
    SortingLayers::SetLayers({"Default", "Default"});
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Sorting layers refused"), 2);
    // Still the index from the first list, so a refused list leaves the old one in place. Had
    // {"Background", "Tutorial"} been taken, this would be 1.
    EXPECT_EQ(SortingLayers::ValueOf("Tutorial"), 0);

    // A layer that leaves the list draws as Default.
    SortingLayers::SetLayers({"Background", "Default"});
    EXPECT_EQ(top.SortingLayerValue(), 1);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"back", "top"}));
}

TEST_F(DrawOrder, OnlyEnabledRenderersOnActiveObjectsDraw) {
    auto& a = Place({"a", "Default", 0, 3000, 0});
    auto& b = Place({"b", "Default", 1, 3000, 0});
    auto& c = Place({"c", "Default", 2, 3000, 0});
    SceneObject& parent = CreateObject("parent");
    // Lets the test switch c off through its parent while c's own object is left untouched.
    c.GetTransform().SetParent(&parent.GetTransform());

    a.SetEnabled(false);
    parent.SetActive(false);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"b"}));

    a.SetEnabled(true);
    parent.SetActive(true);
    Destroy(b.GetSceneObject());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(DrawOrder, WithoutACameraNothingIsDrawn) {
    Place({"a", "Default", 0, 3000, 0});
    camera->SetEnabled(false);
    const DrawList& list = Frame();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.commands.empty());
}
