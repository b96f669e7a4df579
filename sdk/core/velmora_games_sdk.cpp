/*
 * Keeps the one SDK root: the shared pointer owns it under a mutex, and the atomic copy lets
 * readers fetch it without locking.
 */
#include "sdk/core/velmora_games_sdk.hpp"

#include <atomic>
#include <mutex>

namespace vindle::sdk {

namespace {

std::mutex ownerMutex;
std::shared_ptr<IVelmoraGamesSdk> owner;
std::atomic<IVelmoraGamesSdk*> instance{nullptr};

}  // namespace

IVelmoraGamesSdk* VelmoraGamesSdk::Instance() {
    return instance.load(std::memory_order_acquire);
}

void VelmoraGamesSdk::SetInstance(std::shared_ptr<IVelmoraGamesSdk> root) {
    // Lives outside the locked block, so the replaced root is destroyed after the mutex is
    // released.
    std::shared_ptr<IVelmoraGamesSdk> old;
    {
        std::lock_guard lock(ownerMutex);
        instance.store(root.get(), std::memory_order_release);
        old = std::exchange(owner, std::move(root));
    }
}

}  // namespace vindle::sdk
