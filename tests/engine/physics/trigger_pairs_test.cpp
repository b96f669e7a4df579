#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace eng::test {
namespace {

// Many circles moving at every speed among still ones, some placed, made and destroyed as they
// go: after each step the trigger pairs the engine reports (from enters and exits) must be
// exactly the pairs whose circles overlap. Searches that look only near moving bodies, and
// overlap tests that settle plain cases early, must find what a test of every pair finds.
class TriggerPairs : public PhysicsTest {
protected:
    using Pair = std::pair<std::uint64_t, std::uint64_t>;

    // Counts, for each pair its collider is in, the sides that entered and have not left.
    class PairLog : public Component {
    public:
        PairLog(std::map<Pair, int>& pairs, int& errors) : pairs_(pairs), errors_(errors) {}
        void OnTriggerEnter2D(Collider2D& other) override {
            if (++pairs_[Key(other)] > 2)
                ++errors_;  // entered twice
        }
        void OnTriggerExit2D(Collider2D& other) override {
            auto it = pairs_.find(Key(other));
            if (it == pairs_.end()) {
                ++errors_;  // left without entering
                return;
            }
            if (--it->second == 0)
                pairs_.erase(it);
        }

    private:
        Pair Key(const Collider2D& other) const {
            const std::uint64_t self = GetSceneObject().GetComponent<Collider2D>()->Id();
            return {std::min(self, other.Id()), std::max(self, other.Id())};
        }
        std::map<Pair, int>& pairs_;
        int& errors_;
    };

    struct Shape {
        SceneObject* object;
        CircleCollider2D* collider;
        Rigidbody2D* body;  // nullptr: still, moved only by code
        float radius;
    };

    enum class Kind { Still, Kinematic, Dynamic };

    Shape& Add(Vec2 at, float radius, bool trigger, Kind kind) {
        SceneObject& o = Object("shape", at);
        Rigidbody2D* rb = nullptr;
        if (kind == Kind::Kinematic)
            rb = &Body(o, RigidbodyType2D::Kinematic);
        if (kind == Kind::Dynamic)
            rb = &Body(o, RigidbodyType2D::Dynamic, 0.0f);
        CircleCollider2D& c = Circle(o, radius, trigger);
        o.AddComponent<PairLog>(reported, errors);
        shapes.push_back({&o, &c, rb, radius});
        return shapes.back();
    }

    Vec2 At(const Shape& s) const { return s.object->GetTransform().Position().xy(); }

    // Every pair that overlaps clearly; pairs within a hair of touching are left out of both.
    void Compare(int step) {
        std::set<Pair> expected, reportedNow;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            for (std::size_t j = i + 1; j < shapes.size(); ++j) {
                const Shape &a = shapes[i], &b = shapes[j];
                if (!a.collider->IsTrigger() && !b.collider->IsTrigger())
                    continue;  // solid against solid: collisions, not triggers
                const float gap = Distance(At(a), At(b)) - a.radius - b.radius;
                const Pair key{std::min(a.collider->Id(), b.collider->Id()),
                               std::max(a.collider->Id(), b.collider->Id())};
                if (std::fabs(gap) < 1e-3f)
                    continue;
                if (gap < 0)
                    expected.insert(key);
                // Both sides heard of it.
                if (auto it = reported.find(key); it != reported.end() && it->second == 2)
                    reportedNow.insert(key);
            }
        }
        ASSERT_EQ(reportedNow, expected) << "step " << step;
    }

    std::vector<Shape> shapes;
    std::map<Pair, int> reported;
    int errors = 0;
};

TEST_F(TriggerPairs, MatchEveryOverlapAmongMovingPlacedMadeAndDestroyedShapes) {
    world.SetGravity({0, 0});
    Rng rng(7);
    auto anywhere = [&] { return Vec2{rng.Range(-10.0f, 10.0f), rng.Range(-10.0f, 10.0f)}; };
    for (int i = 0; i < 40; ++i)
        Add(anywhere(), rng.Range(0.2f, 1.5f), true, Kind::Still);
    for (int i = 0; i < 12; ++i) {
        // Slow ones stay inside their near lists for many steps; fast ones leave every step.
        Shape& s = Add(anywhere(), rng.Range(0.2f, 1.0f), i % 3 != 0, Kind::Kinematic);
        s.body->SetVelocity({rng.Range(-30.0f, 30.0f) * (i % 2 ? 0.05f : 1.0f),
                             rng.Range(-30.0f, 30.0f) * (i % 2 ? 0.05f : 1.0f)});
    }
    for (int i = 0; i < 6; ++i) {
        Shape& s = Add(anywhere(), rng.Range(0.2f, 0.8f), false, Kind::Dynamic);
        s.body->SetVelocity({rng.Range(-3.0f, 3.0f), rng.Range(-3.0f, 3.0f)});
    }

    for (int step = 1; step <= 400; ++step) {
        // Bounce the moving ones inside the square.
        for (Shape& s : shapes) {
            if (!s.body || s.body->BodyType() != RigidbodyType2D::Kinematic)
                continue;
            const Vec2 p = At(s), v = s.body->Velocity();
            s.body->SetVelocity({std::fabs(p.x) > 10 && p.x * v.x > 0 ? -v.x : v.x,
                                 std::fabs(p.y) > 10 && p.y * v.y > 0 ? -v.y : v.y});
        }
        // Still shapes placed by code, now and then onto a moving one.
        Shape& placed = shapes[static_cast<std::size_t>(rng.Range(0, 40))];
        if (step % 3 == 0)
            placed.object->GetTransform().SetPosition(
                step % 6 == 0 ? shapes[40 + static_cast<std::size_t>(step % 12)]
                                    .object->GetTransform()
                                    .Position()
                              : Vec3{anywhere().x, anywhere().y, 0});
        // A still shape goes and another comes.
        if (step % 7 == 0) {
            const std::size_t gone = static_cast<std::size_t>(rng.Range(0, 40));
            // Its pairs end with it: its exits go to the others, not to a journal of its own.
            const std::uint64_t id = shapes[gone].collider->Id();
            DestroyImmediate(*shapes[gone].object);
            std::erase_if(reported, [&](const auto& entry) {
                return entry.first.first == id || entry.first.second == id;
            });
            shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(gone));
            Shape made = Add(anywhere(), rng.Range(0.2f, 1.5f), true, Kind::Still);
            shapes.pop_back();
            shapes.insert(shapes.begin() + 39, made);
        }
        Step();
        Compare(step);
    }
    EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace eng::test
