/*
 * Builds small scenes on the shared fixture, runs frames, then reads back renderer state, draw
 * commands and log text to check camera fitting, colour cycling, draw order and creation by name.
 * Where a component acts on waking, its object is made inactive, filled in and only then
 * activated, so that it wakes with its final fields. Draw order is judged by the owner ids in the
 * draw list as well as by the settings. Cases in a table share one log, so their checks rely on
 * distinct text or on a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component_registry.hpp"
#include "fx/background_creator.hpp"
#include "fx/background_scroll.hpp"
#include "fx/camera_adjuster.hpp"
#include "fx/circle_wipe.hpp"
#include "fx/circle_wipe_group.hpp"
#include "fx/colour_cycle.hpp"
#include "fx/effect_components.hpp"
#include "fx/parallax_effect.hpp"
#include "fx/render_queue.hpp"
#include "fx/sprite_mesh.hpp"
#include "levels/level_manager.hpp"
#include "tests/fx/effects_fixture.hpp"

namespace vindle::test {
namespace {

using eng::Color;

// --- camera fitting -----------------------------------------------------------------------------

TEST_F(EffectsTest, CameraAdjusterWidensANarrowViewToTheTargetWidthAndLogsTheAuthoredOne) {
    // The two results differ on purpose: expectedSize is the half height after fitting, while
    // logLine describes the view as authored, before it was widened.
    struct Case {
        const char* name;
        float size;
        int width, height;
        float expectedSize;
        const char* logLine;
    };
    // The view must be at least 12 units across. At size 5 on a square screen it is 10 across, so
    // the size grows to 6. At 1080 x 1920 it is 5.625 across, so the size becomes about 10.67. At
    // size 13.5 on the same screen it is 15.1875 across and stays as it is.
    const Case cases[] = {
        {"10 units wide", 5, 1000, 1000, 6, "Ortho H: 10 W: 10"},
        {"wider than needed", 5, 2000, 1000, 5, "Ortho H: 10 W: 20"},
        {"an upright phone", 5, 1080, 1920, 12.0f / 1080 * 1920 * 0.5f, "Ortho H: 10 W: 5.625"},
        {"the play camera's size", 13.5f, 1080, 1920, 13.5f, "Ortho H: 27 W: 15.1875"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Screen::SetSize(c.width, c.height);
        eng::SceneObject& view = Object("Camera");
        // Kept inactive until the size is set, so that the adjuster wakes to the case's size and
        // not to the camera's default.
        view.SetActive(false);
        auto& camera = view.AddComponent<eng::Camera>();
        camera.SetOrthographicSize(c.size);
        view.AddComponent<CameraAdjuster>();
        view.SetActive(true);
        EXPECT_FLOAT_EQ(camera.OrthographicSize(), c.expectedSize);
        // Full width is twice the half height times the aspect. The small slack allows for float
        // rounding in cases fitted to exactly 12.
        EXPECT_GE(2 * camera.OrthographicSize() * eng::Camera::Aspect(), 12 - 1e-4f);
        // The four expected lines differ in their W value, so one shared log can still show that
        // each was written exactly once.
        EXPECT_EQ(log.Count(eng::LogLevel::Info, c.logLine), 1);
    }
}

// --- colour cycle -------------------------------------------------------------------------------

class ColourCycleTest : public EffectsTest {
protected:
    // The level manager and its schemes exist before any cycle is enabled, because enabling is
    // when a cycle picks up the current scheme.
    ColourCycleTest() {
        levels = &Object("LevelManager").AddComponent<LevelManager>();
        SetSchemes();
    }

    /// A plain scheme 0 and a three-colour current scheme 1.
    void SetSchemes() {
        ColourScheme plain;
        plain.holeColours = {Color::White()};
        ColourScheme three;
        three.holeColours = {kRed, kGreen, kBlue};
        levels->levelColourSchemes = {plain, three};
        levels->currentColourScheme = 1;
    }

    // Returns an enabled cycle on a grey renderer. Its renderer and wait time are set while the
    // object is inactive, since the first colour is applied as soon as it is activated.
    ColourCycle& Cycle(float waitTime) {
        eng::SceneObject& hole = Object("Hole");
        hole.SetActive(false);
        auto& renderer = hole.AddComponent<eng::SpriteRenderer>();
        renderer.sprite = eng::Sprite::Circle(1);
        // Grey appears in neither scheme, so a renderer that is still grey was never coloured by
        // the cycle.
        renderer.color = kGrey;
        auto& cycle = hole.AddComponent<ColourCycle>();
        cycle.thisRenderer = &renderer;
        cycle.waitTime = waitTime;
        hole.SetActive(true);
        return cycle;
    }

    static Color Shown(const ColourCycle& cycle) { return cycle.thisRenderer->color; }

    static constexpr Color kRed{1, 0, 0, 1};
    static constexpr Color kGreen{0, 1, 0, 1};
    static constexpr Color kBlue{0, 0, 1, 1};
    static constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
    LevelManager* levels = nullptr;
};

TEST_F(ColourCycleTest, ShowsTheSchemesColoursOneEveryWaitTimeAndWrapsToTheFirst) {
    ColourCycle& cycle = Cycle(0.5f);
    EXPECT_EQ(Shown(cycle), kRed) << "the first colour as soon as it is enabled";
    // Two frames of 0.25 s make one wait of 0.5 s, and both values are exact in binary, so the
    // change falls on the even frames: green at 0.5 s, blue at 1.0 s, red again at 1.5 s and green
    // at 2.0 s.
    const Color expected[] = {kRed, kGreen, kGreen, kBlue, kBlue, kRed, kRed, kGreen};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        Frames(1, 0.25f);
        EXPECT_EQ(Shown(cycle), expected[i]) << "after " << (i + 1) * 0.25f << " s";
    }
}

TEST_F(ColourCycleTest, EnablingItAgainTakesTheCurrentSchemeFromItsFirstColour) {
    ColourCycle& cycle = Cycle(0.5f);
    Frames(2, 0.25f);
    ASSERT_EQ(Shown(cycle), kGreen);
    cycle.SetEnabled(false);
    // Changed while the cycle is disabled. The new scheme must come from enabling it again, which
    // also replaces the old three colours and resets the index from green's place to 0.
    levels->currentColourScheme = 0;
    cycle.SetEnabled(true);
    EXPECT_EQ(Shown(cycle), Color::White());
    EXPECT_EQ(cycle.colors.size(), 1u);
    EXPECT_EQ(cycle.colorIndex, 0);
    // Six frames are 1.5 s, three full waits, so the index has to wrap three times in a list of
    // one.
    Frames(6, 0.25f);
    EXPECT_EQ(Shown(cycle), Color::White()) << "one colour wraps onto itself";
}

TEST_F(ColourCycleTest, WithoutColoursToCycleItSaysSoAndLeavesTheRenderer) {
    // Here spoil damages the schemes before the cycle is enabled, and error is the part of the
    // message expected from that damage.
    struct Case {
        const char* name;
        std::function<void(LevelManager&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"no hole colours", [](LevelManager& l) { l.levelColourSchemes[1].holeColours.clear(); },
         "has no hole colours"},
        {"a scheme index past the list", [](LevelManager& l) { l.currentColourScheme = 7; },
         "no current colour scheme"},
        {"no schemes", [](LevelManager& l) { l.levelColourSchemes.clear(); },
         "no current colour scheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores both schemes and the current index, so that damage from the previous case does
        // not carry over.
        SetSchemes();
        c.spoil(*levels);
        // Two cases expect the same text in one shared log, so what counts is the increase and not
        // the total.
        const int before = log.CountContaining(eng::LogLevel::Error, c.error);
        // With no wait time a working cycle would have every chance to recolour within the three
        // frames. The single new error also shows that the problem is reported once and not again
        // per frame.
        ColourCycle& cycle = Cycle(0);
        Frames(3);
        EXPECT_EQ(Shown(cycle), kGrey);
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.error), before + 1);
    }
}

// --- draw order ---------------------------------------------------------------------------------

/// Commands in draw order of the renderers of interest, by their ids.
std::vector<std::uint64_t> DrawOrder(const eng::DrawList& list,
                                     const std::vector<std::uint64_t>& of) {
    // The commands form the outer loop, so the result follows the list's order and not the order
    // of the ids passed in. Commands of other renderers are skipped, and a renderer that issued
    // two commands would appear twice.
    std::vector<std::uint64_t> order;
    for (const eng::DrawCommand& command : list.commands)
        for (std::uint64_t id : of)
            if (command.key.owner == id)
                order.push_back(id);
    return order;
}

// Gives the object a unit quad drawn with the given material. The material is set as shared, so
// two quads can refer to the same one.
eng::MeshRenderer& Quad(eng::SceneObject& object, const eng::MaterialRef& material) {
    object.AddComponent<eng::MeshFilter>().mesh = eng::Mesh::Quad(1, 1);
    auto& renderer = object.AddComponent<eng::MeshRenderer>();
    renderer.SetSharedMaterial(material);
    return renderer;
}

TEST_F(EffectsTest, SpriteMeshSortsAMeshIntoItsLayerAndOrder) {
    PlayCamera();
    eng::SceneObject& sprite = Object("Sprite");
    auto& front = sprite.AddComponent<eng::SpriteRenderer>();
    front.sprite = eng::Sprite::Circle(1);
    eng::SceneObject& mesh = Object("Mesh");
    mesh.GetTransform().SetPosition({0, 0, -1});  // nearer than the sprite
    eng::MeshRenderer& back = Quad(mesh, eng::Material::Create());
    // No field is set here: the layer and order checked below are the component's own defaults.
    mesh.AddComponent<SpriteMesh>();

    Frames();
    EXPECT_EQ(back.SortingLayerName(), "Background");
    EXPECT_EQ(back.SortingOrder(), 1);
    // The mesh is nearer the camera, yet it is drawn first and the sprite covers it: the sorting
    // layer outranks depth.
    EXPECT_EQ(DrawOrder(Draw(), {front.Id(), back.Id()}),
              (std::vector<std::uint64_t>{back.Id(), front.Id()}));

    // An order past what the renderer holds is kept at its largest.
    auto& other = Object("Other").AddComponent<eng::SpriteRenderer>();
    // This one sits beside a sprite renderer instead of a mesh renderer, and the layer and order
    // are still applied to it.
    auto& big = other.GetSceneObject().AddComponent<SpriteMesh>();
    big.sortingLayerName = "Default";
    // The field is unsigned and reaches 4294967295, while the renderer holds an int. The value
    // must stop at 2147483647 and not wrap to a negative order, which would move the object to the
    // back.
    big.sortingOrder = std::numeric_limits<std::uint32_t>::max();
    Frames();
    EXPECT_EQ(other.SortingOrder(), std::numeric_limits<int>::max());
    EXPECT_EQ(other.SortingLayerName(), "Default");
}

TEST_F(EffectsTest, RenderQueueReordersOneRendererWithoutTouchingItsSharedMaterial) {
    PlayCamera();
    const eng::MaterialRef shared = eng::Material::Create();
    eng::MeshRenderer& first = Quad(Object("First"), shared);
    eng::MeshRenderer& second = Quad(Object("Second"), shared);
    auto& queue = Object("Queue").AddComponent<RenderQueue>();
    // The component has an object of its own and acts on whichever renderer it is pointed at.
    queue.meshRenderer = &second;
    queue.renderQueue = 2000;

    const eng::DrawList& list = Draw();
    EXPECT_EQ(second.SharedMaterial()->renderQueue, 2000);
    // The shared material keeps its default queue while the second renderer's reads 2000, so the
    // second must have been given a material of its own. Changing the shared one would have moved
    // the first quad too.
    EXPECT_EQ(shared->renderQueue, eng::Material::kDefaultRenderQueue);
    EXPECT_EQ(first.SharedMaterial(), shared);
    // The second quad was added later but is drawn first, because the lower queue goes earlier.
    EXPECT_EQ(DrawOrder(list, {first.Id(), second.Id()}),
              (std::vector<std::uint64_t>{second.Id(), first.Id()}));
}

// --- names for data -----------------------------------------------------------------------------

TEST_F(EffectsTest, EveryLookComponentCanBeAddedByItsName) {
    RegisterEffectComponents();
    RegisterEffectComponents();  // again: harmless
    struct Case {
        const char* name;
        std::function<bool(eng::Component*)> isIt;
    };
    // The null pointer passed in only carries a type. The result is a captureless check that a
    // component really is of that type, which a matching name alone would not prove.
    auto is = [](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        return [](eng::Component* c) { return dynamic_cast<T*>(c) != nullptr; };
    };
    const Case cases[] = {
        {"CircleWipe", is(static_cast<CircleWipe*>(nullptr))},
        {"CircleWipeGroup", is(static_cast<CircleWipeGroup*>(nullptr))},
        {"BackgroundScroll", is(static_cast<BackgroundScroll*>(nullptr))},
        {"BackgroundCreator", is(static_cast<BackgroundCreator*>(nullptr))},
        {"Gameplay.ParallaxEffect", is(static_cast<Gameplay::ParallaxEffect*>(nullptr))},
        {"SpriteMesh", is(static_cast<SpriteMesh*>(nullptr))},
        {"RenderQueue", is(static_cast<RenderQueue*>(nullptr))},
        {"CameraAdjuster", is(static_cast<CameraAdjuster*>(nullptr))},
        {"ColourCycle", is(static_cast<ColourCycle*>(nullptr))},
    };
    for (const Case& c : cases) {
        eng::SceneObject& object = Object(c.name);
        object.SetActive(false);  // added, not woken
        eng::Component* added = object.AddComponentByName(c.name);
        // Stops the test on an unknown name, because NameOf below dereferences the pointer.
        ASSERT_NE(added, nullptr) << c.name;
        EXPECT_TRUE(c.isIt(added)) << c.name;
        // The name must also work in reverse, from component back to name, including the dotted
        // one.
        EXPECT_EQ(eng::ComponentRegistry::NameOf(*added), c.name);
    }
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace vindle::test
