#pragma once
// Coroutine frames for routines and tasks come from small per-thread free lists, so starting
// routines in play reuses memory instead of going to the heap each time.

#include <cstddef>

namespace eng::detail {

void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;

}  // namespace eng::detail
