// Counts heap allocations on this thread while a test asks for it.

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/anim/tween.hpp"
#include "engine/anim/tween_system.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

// GCC cannot see that these deletes pair with the malloc in the replaced new. Every plain form
// is replaced, so no block is freed by a different allocator than the one that made it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* Allocate(std::size_t size) noexcept {
    if (counting)
        ++allocations;
    return std::malloc(size ? size : 1);
}
}  // namespace
void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace eng;
using eng::test::AnimTest;
using eng::test::FramesFor;

namespace {

class TweenAllocation : public AnimTest {
protected:
    // 50 tweens of every kind, with callbacks, run to their end.
    int Round() {
        int completed = 0;
        for (int i = 0; i < 10; ++i) {
            Transform& t = *things[i];
            const float d = 0.25f + 0.05f * static_cast<float>(i);
            DOMove(t, {1, 2, 3}, d).SetEase(Ease::OutBack).OnComplete([&] { ++completed; });
            DOScale(t, 2, d).SetLoops(2, LoopType::Yoyo).SetEase(bump);
            DOShakePosition(t, d, 0.3f).OnUpdate([&, i] { ticks += i; });
            TweenTo([this, i] { return values[i]; }, [this, i](float v) { values[i] = v; }, 5, d)
                .SetDelay(0.1f)
                .SetUpdate(true);
            NewSequence().Append(DOLocalRotate(t, {0, 0, 90}, d / 2)).AppendCallback([&] {
                ++completed;
            });
        }
        Frames(FramesFor(1.5f));  // the longest, the yoyo scale, takes 1.4 s
        return completed;
    }

    void SetUp() override {
        for (auto*& t : things)
            t = &Make();
    }

    Transform* things[10];
    float values[10] = {};
    long ticks = 0;
    AnimationCurve bump{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};
};

}  // namespace

TEST_F(TweenAllocation, SteadyStateStartsAndRunsWithoutAllocating) {
    ASSERT_EQ(Round(), 20);  // warm up: the pool and its lists grow to their peak
    const auto capacity = TweenSystem::Get().Capacity();

    counting = true;
    allocations = 0;
    const int completed = Round() + Round() + Round();
    counting = false;

    EXPECT_EQ(completed, 60);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(TweenSystem::Get().Capacity(), capacity);
    EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}
