#pragma once
// Counts heap allocations made on this thread while a counter is alive. Linking the
// `vindle_alloc_counter` library replaces the global operator new/delete of the program.

namespace vindle::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    /// Allocations on this thread since construction or the last Reset.
    long Count() const;
    void Reset();

private:
    long start_;
};

}  // namespace vindle::test
