#include "engine/routine/frame_pool.hpp"

#include <new>

namespace eng::detail {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// Reused frames would hide use-after-free from the sanitizers.
void* AllocateFrame(std::size_t size) {
    return ::operator new(size);
}
void FreeFrame(void* frame, std::size_t) noexcept {
    ::operator delete(frame);
}

#else

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 16;  // frames up to 1 KiB are pooled
constexpr unsigned kMaxKept = 64;     // per class, so a burst does not pin memory forever

struct FreeNode {
    FreeNode* next;
};

struct Pool {
    FreeNode* heads[kClasses] = {};
    unsigned counts[kClasses] = {};
    ~Pool();
};

// Read before touching the pool: frames freed during thread exit, after the pool is gone,
// go straight back to the heap.
thread_local bool poolClosed = false;
thread_local Pool pool;

Pool::~Pool() {
    poolClosed = true;
    for (FreeNode*& head : heads) {
        while (head) {
            FreeNode* next = head->next;
            ::operator delete(head);
            head = next;
        }
    }
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* AllocateFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || poolClosed)
        return ::operator new(size);
    if (FreeNode* node = pool.heads[c]) {
        pool.heads[c] = node->next;
        --pool.counts[c];
        return node;
    }
    return ::operator new((c + 1) * kGranule);
}

void FreeFrame(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || poolClosed || pool.counts[c] >= kMaxKept) {
        ::operator delete(frame);
        return;
    }
    auto* node = static_cast<FreeNode*>(frame);
    node->next = pool.heads[c];
    pool.heads[c] = node;
    ++pool.counts[c];
}

#endif

}  // namespace eng::detail
