#include "core/singleton.hpp"

#include <gtest/gtest.h>

#include "engine/scene/engine.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/world.hpp"
#include "persistence/tallow_singleton.hpp"

namespace {

// One component type per base: the save layer's twin keeps the same rules.
class GameSolo final : public vindle::Singleton<GameSolo> {};
class SaveSolo final : public vindle::tallow::Singleton<SaveSolo> {};
class Passenger final : public eng::Component {};

template <class T>
class SingletonRules : public ::testing::Test {
protected:
    eng::Engine engine;
};

using Bases = ::testing::Types<GameSolo, SaveSolo>;
TYPED_TEST_SUITE(SingletonRules, Bases);

TYPED_TEST(SingletonRules, DuplicateDestroysItsWholeObjectAndLeavesTheFirst) {
    auto& first = eng::CreateObject("First").AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::Instance(), &first);

    eng::SceneObject& second = eng::CreateObject("Second");
    auto& passenger = second.AddComponent<Passenger>();
    auto& child = eng::CreateObject("Child", &second.GetTransform());
    second.AddComponent<TypeParam>();

    // The whole object goes, with whatever else it carries.
    EXPECT_FALSE(eng::Ref<eng::SceneObject>(&second));
    EXPECT_FALSE(eng::Ref<Passenger>(&passenger));
    EXPECT_FALSE(eng::Ref<eng::SceneObject>(&child));
    EXPECT_EQ(TypeParam::Instance(), &first);

    // Its destroy hook runs in the teardown and must not clear the registration.
    this->engine.Frame(1.0f / 60);
    EXPECT_EQ(TypeParam::Instance(), &first);
    EXPECT_TRUE(TypeParam::InstanceExists());
}

TYPED_TEST(SingletonRules, DestroyingTheRegisteredOneClearsAtOnce) {
    auto& first = eng::CreateObject("First").AddComponent<TypeParam>();
    eng::Destroy(first);

    // Before its destroy hook has run.
    EXPECT_EQ(TypeParam::Instance(), nullptr);
    EXPECT_FALSE(TypeParam::InstanceExists());

    // A newcomer in the same frame registers, and the old one's late destroy hook leaves it.
    auto& next = eng::CreateObject("Next").AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::Instance(), &next);
    this->engine.Frame(1.0f / 60);
    EXPECT_EQ(TypeParam::Instance(), &next);
    EXPECT_TRUE(eng::Ref<eng::SceneObject>(&next.GetSceneObject()));
}

TYPED_TEST(SingletonRules, RegistrationDoesNotSurviveItsEngine) {
    {
        eng::Engine other;
        eng::CreateObject("Elsewhere").AddComponent<TypeParam>();
        EXPECT_TRUE(TypeParam::InstanceExists());
    }
    this->engine.MakeCurrent();
    EXPECT_FALSE(TypeParam::InstanceExists());
    auto& here = eng::CreateObject("Here").AddComponent<TypeParam>();
    EXPECT_EQ(TypeParam::Instance(), &here);
}

}  // namespace
