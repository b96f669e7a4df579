/*
 * Exercises the shared pool from building through handing out and taking back to replacement. Each
 * holder serves one key made of category and name, such as "Items_Coin", and keeps its instances
 * in an active and an inactive collection. Get moves an instance to the active side and a return
 * moves it back, except that one carrying a behaviour is destroyed. Cases that need exact counts
 * call SetPoolCapacities first and InitialisePool second, because the holders are filled while the
 * pool is built.
 */
#include "levels/level_object_pool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/item_catalogue.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "levels/level_object_pool_holder.hpp"
#include "levels/pool_root.hpp"
#include "tests/levels/level_build_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

using eng::LogLevel;
using vindle::Level;
using vindle::LevelLoader;
using vindle::LevelObjectBase;
using vindle::LevelObjectPool;
using vindle::ObjectPoolCapacity;
using vindle::test::CountingBehavior;
using vindle::test::LevelBuildTest;
using vindle::test::Sample;
using vindle::test::TestHole;

class LevelObjectPoolTest : public LevelBuildTest {};

TEST_F(LevelObjectPoolTest, BuildMakesEachTemplatesCapacityOfSwitchedOffInstances) {
    LevelLoader::SetPoolCapacities({{"Coin", 0}, {"Laser", 2}, {"Coin", 9}});
    LevelLoader::InitialisePool();
    struct Case {
        const char* key;
        std::size_t made;
    };
    // The key is category, underscore, name. A name without a category keeps the underscore, which
    // gives "_Spike".
    const Case cases[] = {
        {"Holes_TargetHole", 5},                     // no entry: the default
        {"Holes_TrapHole", 5},   {"Items_Coin", 0},  // the first entry of a name counts
        {"Obstacles_Laser", 2},  {"_Spike", 5},      // keyed by the name's category, not its folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        vindle::LevelObjectPoolHolder& holder = Holder(c.key);
        EXPECT_EQ(holder.GetSceneObject().Name(), std::string(c.key) + "_Parent");
        EXPECT_EQ(holder.GetTransform().Parent(),
                  &LevelLoader::LevelObjectPool()->RootObject()->GetTransform());
        // Fatal on purpose of the loop below: with a wrong count there is little sense in checking
        // the single instances.
        ASSERT_EQ(holder.InactiveObjects().size(), c.made);
        for (const auto& instance : holder.InactiveObjects()) {
            EXPECT_FALSE(instance->GetSceneObject().ActiveSelf());
            EXPECT_EQ(instance->GetTransform().Parent(), &holder.GetTransform());
        }
    }
    EXPECT_EQ(LevelLoader::LevelObjectPool()->RootObject()->GetSceneObject().Name(), "Pool_Root");
    EXPECT_EQ(ActiveInstances(), 0);
}

TEST_F(LevelObjectPoolTest, GetGrowsThePoolAndReturnedInstancesAreReusedOldestFirst) {
    // With capacity 0 the holder starts empty, so both Get calls below have to create their
    // instance.
    LevelLoader::SetPoolCapacities({{"Coin", 0}});
    LevelLoader::InitialisePool();
    LevelObjectPool& pool = *LevelLoader::LevelObjectPool();

    LevelObjectBase& first = pool.Get("Coin", "Items", true);
    LevelObjectBase& second = pool.Get("Coin", "Items", false);
    EXPECT_NE(&first, &second);
    EXPECT_TRUE(first.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(second.GetSceneObject().ActiveSelf());  // marked in use, left off
    EXPECT_EQ(Holder("Items_Coin").ActiveObjects().size(), 2u);

    // The second instance goes back first, so the order of return and the order of creation
    // differ. The two Get calls at the end then show that return order decides: second, then
    // first.
    pool.ReturnToPool(second);
    pool.ReturnToPool(first);
    EXPECT_FALSE(first.GetSceneObject().ActiveSelf());
    EXPECT_EQ(Holder("Items_Coin").InactiveObjects().size(), 2u);
    EXPECT_EQ(&pool.Get("Coin", "Items", true), &second);
    EXPECT_EQ(&pool.Get("Coin", "Items", true), &first);
}

// Rebuilding a level: once the pool has held it, clearing it (every instance back to the pool,
// the level emptied) allocates nothing.
TEST_F(LevelObjectPoolTest, ClearingALevelTheWarmPoolHeldAllocatesNothing) {
    // Room for one of each is far too little for the level below, so the first load has to grow
    // both holders.
    LevelLoader::SetPoolCapacities({{"Coin", 1}, {"TrapHole", 1}});
    LevelLoader::InitialisePool();
    std::vector<vindle::LevelObjectData> objects = {vindle::test::Place("TargetHole", 0, 0),
                                                    vindle::test::Place("Laser", 0, 2)};
    // Of the 200 values of i, the 67 divisible by 3 (0, 3, ... 198) place a TrapHole and the other
    // 133 a Coin.
    for (int i = 0; i < 200; ++i)
        objects.push_back(vindle::test::Place(i % 3 ? "Coin" : "TrapHole", 0.5f * i, 4));
    WriteLevel(MakeLevel("Level_Warm", objects));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<Level> level = LevelLoader::LoadLevel("Level_Warm");
        ASSERT_EQ(level->LevelObjects().size(), objects.size());
        // Created after the load, so that only the return and the clearing are measured and not
        // the building of the level.
        vindle::test::AllocationCounter allocations;
        LevelLoader::LevelObjectPool()->ReturnAllToPool();
        level->ClearLevel();
        // Round 0 may still allocate while the containers reach this level's size. From round 1 on
        // they must have the room already.
        if (round > 0) {
            EXPECT_EQ(allocations.Count(), 0);
        }
        EXPECT_EQ(ActiveInstances(), 0);
    }
}

TEST_F(LevelObjectPoolTest, AKeyWithoutAHolderIsAnArgumentErrorNamingIt) {
    LevelObjectPool& pool = *LevelLoader::LevelObjectPool();
    try {
        // Coin does have a holder, but under Items. The category is part of the key, so
        // "Obstacles_Coin" finds nothing.
        pool.Get("Coin", "Obstacles", true);
        // FAIL records a failure and returns from the test; it throws nothing that the handler
        // below would catch.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No pool of Obstacles_Coin name was registered");
    }
    // An object the pool has no holder for: ReturnToPool throws, TryReturnToPool answers false,
    // and neither may switch the object off.
    Sample& stranger = eng::CreateObject("Stranger(Clone)").AddComponent<Sample>();
    EXPECT_THROW(pool.ReturnToPool(stranger), std::invalid_argument);
    EXPECT_FALSE(pool.TryReturnToPool(stranger));
    EXPECT_TRUE(stranger.GetSceneObject().ActiveSelf());
}

TEST_F(LevelObjectPoolTest, AnInstanceCarryingABehaviourIsDestroyedWhenItComesBack) {
    LevelObjectPool& pool = *LevelLoader::LevelObjectPool();
    LevelObjectBase& carrier = pool.Get("Coin", "Items", true);
    carrier.AttachBehavior(carrier.GetSceneObject().AddComponent<CountingBehavior>());
    // A Ref tests false once its object is destroyed, which the plain reference cannot show.
    const eng::Ref<LevelObjectBase> ref(&carrier);

    pool.ReturnToPool(carrier);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Holder("Items_Coin").ActiveObjects().empty());
    for (const auto& instance : Holder("Items_Coin").InactiveObjects())
        EXPECT_NE(instance, ref);
    // Only the carrier's address is compared; the object itself is no longer read.
    EXPECT_NE(&pool.Get("Coin", "Items", true), &carrier);
}

TEST_F(LevelObjectPoolTest, ReturningTwiceHandsTheInstanceOutOnlyOnce) {
    LevelLoader::SetPoolCapacities({{"Coin", 0}});
    LevelLoader::InitialisePool();
    LevelObjectPool& pool = *LevelLoader::LevelObjectPool();
    LevelObjectBase& coin = pool.Get("Coin", "Items", true);
    pool.ReturnToPool(coin);
    pool.ReturnToPool(coin);
    EXPECT_EQ(Holder("Items_Coin").InactiveObjects().size(), 1u);
    // If the second return had queued the coin twice, both calls would yield the same pointer. The
    // compiler may evaluate them in either order, which does not matter for a test of inequality.
    EXPECT_NE(&pool.Get("Coin", "Items", true), &pool.Get("Coin", "Items", true));

    // The same with a carrier, destroyed by the first return.
    LevelObjectBase& carrier = pool.Get("Coin", "Items", true);
    carrier.AttachBehavior(carrier.GetSceneObject().AddComponent<CountingBehavior>());
    pool.ReturnToPool(carrier);
    pool.ReturnToPool(carrier);
    Engine().Frame(1.0f / 60);
    // The two coins handed out in the comparison above are still in use. The carrier was the
    // third, and its double return must take off exactly one.
    EXPECT_EQ(Holder("Items_Coin").ActiveObjects().size(), 2u);
}

TEST_F(LevelObjectPoolTest, ReturnAllTakesBackEveryHolderAndLeavesNoLevelOwner) {
    LevelObjectPool& pool = *LevelLoader::LevelObjectPool();
    Level level;
    std::vector<eng::Ref<LevelObjectBase>> handedOut;
    // Coin is taken twice so that one holder has both a plain instance and, after the attachment
    // below, one that is destroyed on return.
    for (const char* name : {"Coin", "Coin", "Spike"}) {
        LevelObjectBase& instance = pool.Get(name, LevelLoader::GetCategoryForObject(name), true);
        level.AddLevelObject(instance);
        handedOut.emplace_back(&instance);
    }
    // Destroyed while the set is walked.
    handedOut[1]->AttachBehavior(handedOut[1]->GetSceneObject().AddComponent<CountingBehavior>());
    // Never added to the level, so it comes back only if ReturnAllToPool goes through the holders
    // and not through a level's list.
    LevelObjectBase& hole = pool.Get("TargetHole", "Holes", true);

    pool.ReturnAllToPool();
    EXPECT_EQ(ActiveInstances(), 0);
    EXPECT_FALSE(handedOut[1]);
    for (const char* key : {"Items_Coin", "_Spike", "Holes_TargetHole"})
        EXPECT_TRUE(Holder(key).ActiveObjects().empty()) << key;
    // The level still exists here, so the cleared owner is the work of the return and not of the
    // level's destruction.
    EXPECT_EQ(handedOut[0]->OwningLevel(), nullptr);
    EXPECT_FALSE(hole.GetSceneObject().ActiveSelf());
}

TEST_F(LevelObjectPoolTest, FirstTemplateOfAKeyWinsInFolderOrder) {
    // Same key "Holes_TargetHole" from a later folder, and a template that is no level object.
    eng::Templates::Register("Obstacles/TargetHole", [](eng::SceneObject& root, const eng::Json&) {
        root.AddComponent<Sample>();
    });
    eng::Templates::Register("Items/Lamp", [](eng::SceneObject&, const eng::Json&) {});
    // Has to be listening before InitialisePool, which is when the unusable template is reported.
    eng::LogCapture log;
    LevelLoader::InitialisePool();
    LevelObjectPool& pool = *LevelLoader::LevelObjectPool();

    // The type shows which template won: the one registered above adds a Sample, so the cast to
    // TestHole would give null for it.
    EXPECT_NE(dynamic_cast<TestHole*>(&pool.Get("TargetHole", "Holes", true)), nullptr);
    EXPECT_EQ(pool.FindHolder("_Lamp"), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Items/Lamp"), 1);
    // The rejected Lamp must not keep the remaining templates from getting their holders.
    EXPECT_NE(pool.FindHolder("Items_Coin"), nullptr);
}

TEST_F(LevelObjectPoolTest, TheSharedPoolIsRebuiltOnceItsRootIsGone) {
    // Holding a shared_ptr keeps the old pool object alive after its root is gone, so it can still
    // be compared and called below. It also rules out that the new pool is placed at the same
    // address.
    const std::shared_ptr<LevelObjectPool> first = LevelLoader::LevelObjectPool();
    EXPECT_EQ(LevelLoader::LevelObjectPool(), first);

    eng::Destroy(first->RootObject()->GetSceneObject());
    // Lets the destruction requested above complete before the root is looked up again.
    Engine().Frame(1.0f / 60);
    EXPECT_EQ(first->RootObject(), nullptr);
    const std::shared_ptr<LevelObjectPool> second = LevelLoader::LevelObjectPool();
    EXPECT_NE(second, first);
    ASSERT_NE(second->RootObject(), nullptr);
    EXPECT_EQ(second->FindHolder("Items_Coin")->InactiveObjects().size(),
              static_cast<std::size_t>(vindle::ItemCatalogue::Find("Coin")->poolCapacity));
    // The dead pool refuses to hand out anything.
    EXPECT_THROW(first->Get("Coin", "Items", true), std::logic_error);
}

TEST_F(LevelObjectPoolTest, AReplacedPoolGoesWhenNoLevelHoldsIt) {
    LevelLoader::InitialisePool();
    // Kept as a plain pointer because a shared_ptr here would itself hold the pool and keep its
    // root alive. The pool must not be used through it after the next InitialisePool.
    LevelObjectPool* unheld = LevelLoader::LevelObjectPool().get();
    const eng::Ref<vindle::PoolRoot> unheldRoot(unheld->RootObject());

    // A level keeps the pool it was built from, and so its objects.
    WriteLevel(MakeLevel("Held", {vindle::test::Place("Coin", 0, 1)}));
    LevelLoader::InitialisePool();
    // Built from the second pool, which the level goes on holding when the third replaces it
    // below.
    const auto level = LevelLoader::LoadLevel("Held");
    const eng::Ref<vindle::PoolRoot> heldRoot(level->ObjectPool()->RootObject());
    LevelLoader::InitialisePool();
    Engine().Frame(1.0f / 60);

    EXPECT_FALSE(unheldRoot);
    EXPECT_TRUE(heldRoot);
    EXPECT_TRUE(level->LevelObjects()[0]->GetSceneObject().ActiveInHierarchy());
    std::vector<vindle::PoolRoot*> roots;
    eng::FindObjectsOfType(roots);
    // The root the level holds and that of the newest pool; the first pool's root is gone.
    EXPECT_EQ(roots.size(), 2u);
}

}  // namespace
