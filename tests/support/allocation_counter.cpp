#include "tests/support/allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {
thread_local int counters = 0;
thread_local long allocations = 0;

void* Allocate(std::size_t size) noexcept {
    if (counters > 0)
        ++allocations;
    return std::malloc(size ? size : 1);
}
}  // namespace

namespace vindle::test {

AllocationCounter::AllocationCounter() : start_(allocations) {
    ++counters;
}
AllocationCounter::~AllocationCounter() {
    --counters;
}
long AllocationCounter::Count() const {
    return allocations - start_;
}
void AllocationCounter::Reset() {
    start_ = allocations;
}

}  // namespace vindle::test

// Every plain form is replaced, so no block is freed by a different allocator than the one that
// made it. GCC cannot see that these deletes pair with the malloc above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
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
