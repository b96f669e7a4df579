// Component queries on objects, parents and children, by class and by interface; adding by name.

#include "engine/scene/scene_object.hpp"

#include <gmock/gmock.h>

#include "engine/scene/component_registry.hpp"
#include "tests/engine/scene/scene_fixture.hpp"

using namespace eng;
using eng::test::SceneTest;
using ::testing::ElementsAre;

namespace {

// Tests component lookup on a small tree of objects, by concrete class and by an interface that is
// unrelated to Component. Each Marker carries a number, so a result can be checked by value and
// order instead of by pointer. The tree is rebuilt before each query test, with one inactive
// object to tell the default searches from those that include inactive ones. The last two tests
// need no tree and use the base fixture directly for the registry, tags and layers.
struct ITarget {
    virtual ~ITarget() = default;
    virtual int Value() const = 0;
};

// Inherits from both Component and ITarget, so the same instance can be found by its class or
// through the interface.
class Marker : public Component, public ITarget {
public:
    explicit Marker(int value = 0) : value_(value) {}
    int Value() const override { return value_; }

private:
    int value_;
};

class Other : public Component {};

// Dereferences every entry, so a null left in a result list would crash here.
std::vector<int> Values(const std::vector<ITarget*>& found) {
    std::vector<int> v;
    for (const ITarget* t : found)
        v.push_back(t->Value());
    return v;
}

class QueryTest : public SceneTest {
protected:
    // root(1) -> a(2) -> a1(3, inactive object)
    //         -> b(-) -> b1(4)
    void SetUp() override {
        root = &CreateObject("root");
        a = &CreateObject("a", &root->GetTransform());
        a1 = &CreateObject("a1", &a->GetTransform());
        b = &CreateObject("b", &root->GetTransform());
        b1 = &CreateObject("b1", &b->GetTransform());
        root->AddComponent<Marker>(1);
        a->AddComponent<Marker>(2);
        a1->AddComponent<Marker>(3);
        b->AddComponent<Other>();
        b1->AddComponent<Marker>(4);
        // The component stays on the object; it is the object that is switched off, which hides
        // value 3 from the default child searches.
        a1->SetActive(false);
    }
    SceneObject *root, *a, *a1, *b, *b1;
};

TEST_F(QueryTest, FindsOnTheObjectByClassAndByInterface) {
    EXPECT_EQ(root->GetComponent<Marker>()->Value(), 1);
    EXPECT_EQ(root->GetComponent<ITarget>()->Value(), 1);
    EXPECT_EQ(root->GetComponent<Other>(), nullptr);
    // Every component matches the base class, so this returns whichever comes first on the object.
    EXPECT_EQ(root->GetComponent<Component>(), &root->GetTransform());  // the Transform is first
    EXPECT_EQ(b->GetComponent<ITarget>(), nullptr);
}

TEST_F(QueryTest, InParentLooksAtSelfFirstThenUp) {
    EXPECT_EQ(a->GetComponentInParent<ITarget>()->Value(), 2);
    EXPECT_EQ(b1->GetComponentInParent<ITarget>()->Value(), 4);
    // b holds just an Other, which is no ITarget, so the search climbs to root and finds 1.
    EXPECT_EQ(b->GetComponentInParent<ITarget>()->Value(), 1);
    EXPECT_EQ(b1->GetComponentInParent<Other>(), b->GetComponent<Other>());
}

TEST_F(QueryTest, InChildrenIsDepthFirstAndSkipsInactiveUnlessAsked) {
    EXPECT_EQ(root->GetComponentInChildren<ITarget>()->Value(), 1);
    EXPECT_EQ(b->GetComponentInChildren<ITarget>()->Value(), 4);
    // The inactive rule covers the starting object too: a1 has a Marker, but it is not reported
    // without the flag.
    EXPECT_EQ(a1->GetComponentInChildren<ITarget>(), nullptr);
    EXPECT_EQ(a1->GetComponentInChildren<ITarget>(true)->Value(), 3);

    std::vector<ITarget*> found{nullptr};  // cleared first
    root->GetComponentsInChildren(found);
    EXPECT_THAT(Values(found), ElementsAre(1, 2, 4));
    root->GetComponentsInChildren(found, true);
    EXPECT_THAT(Values(found), ElementsAre(1, 2, 3, 4));
}

TEST_F(QueryTest, DestroyedComponentsCountAsNone) {
    // An object may hold several components of one class; the query for a single one returns the
    // earliest that is still alive.
    Marker& second = root->AddComponent<Marker>(5);
    std::vector<Marker*> all;
    root->GetComponents(all);
    ASSERT_EQ(all.size(), 2u);
    // No Frame() follows, so the component must drop out of queries as soon as it is marked,
    // before it is freed.
    Destroy(*root->GetComponent<Marker>());
    EXPECT_EQ(root->GetComponent<Marker>(), &second);
    Destroy(*b1);
    std::vector<ITarget*> found;
    root->GetComponentsInChildren(found, true);
    // 5 stands in for the destroyed 1, and 4 is missing because its whole object was destroyed;
    // the flag brings back the inactive 3 but no destroyed ones.
    EXPECT_THAT(Values(found), ElementsAre(5, 2, 3));
}

class Named : public Component {};

TEST_F(SceneTest, AddsRegisteredComponentsByName) {
    ComponentRegistry::Register<Named>("Gameplay.Tests.Named");
    ComponentRegistry::Register<Named>("Gameplay.Tests.Named");  // again: harmless
    // The first type keeps the name, as the Named component created below shows.
    ComponentRegistry::Register<Other>("Gameplay.Tests.Named");  // another type: refused
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "already registered"), 1);

    SceneObject& o = CreateObject("O");
    Component* added = o.AddComponentByName("Gameplay.Tests.Named");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(o.GetComponent<Named>(), added);
    EXPECT_EQ(ComponentRegistry::NameOf(*added), "Gameplay.Tests.Named");
    EXPECT_EQ(ComponentRegistry::NameOf(o.GetTransform()), "");

    EXPECT_EQ(o.AddComponentByName("Gameplay.Tests.Missing"), nullptr);
    EXPECT_EQ(
        log.CountContaining(LogLevel::Error, "Unknown component type 'Gameplay.Tests.Missing'"), 1);
}

TEST_F(SceneTest, TagAndLayer) {
    SceneObject& o = CreateObject("O");
    EXPECT_TRUE(o.CompareTag("Untagged"));
    o.SetTag("Ball");
    EXPECT_TRUE(o.CompareTag("Ball"));
    EXPECT_FALSE(o.CompareTag("ball"));
    o.SetLayer(31);
    // Both 32 and -1 are refused with one error each and leave the layer at 31, the highest valid
    // value.
    o.SetLayer(32);
    o.SetLayer(-1);
    EXPECT_EQ(o.Layer(), 31);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "outside 0..31"), 2);
}

}  // namespace
