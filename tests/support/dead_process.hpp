#pragma once
// The id of a process that has just ended: what a writer killed part-way leaves in its files'
// names.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace vindle::test {

inline pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child < 0)
        std::abort();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace vindle::test
