/*
 * Holds the three ModuleState counters as constant-initialised atomics, so they are zero before
 * any call, even while the library loads. Each counter changes on its own. canUnload reads them
 * one after another, so its answer is a snapshot rather than a single atomic view.
 */
#include "module_state.h"

#include <atomic>

namespace quorvel::component {
namespace {

constinit std::atomic<long> objects{0};
constinit std::atomic<long> factoryReferences{0};
constinit std::atomic<long> locks{0};

} // namespace

void ModuleState::objectCreated() noexcept
{
    objects.fetch_add(1);
}

void ModuleState::objectDestroyed() noexcept
{
    objects.fetch_sub(1);
}

void ModuleState::factoryAcquired() noexcept
{
    factoryReferences.fetch_add(1);
}

void ModuleState::factoryReleased() noexcept
{
    factoryReferences.fetch_sub(1);
}

void ModuleState::lock() noexcept
{
    locks.fetch_add(1);
}

bool ModuleState::unlock() noexcept
{
    long current = locks.load();
    // A failed compare-exchange reloads current. The loop stops once the count reaches zero, so it
    // never goes negative.
    while (current > 0) {
        if (locks.compare_exchange_weak(current, current - 1))
            return true;
    }
    return false;
}

bool ModuleState::canUnload() noexcept
{
    return objects.load() == 0 && factoryReferences.load() == 0 && locks.load() == 0;
}

} // namespace quorvel::component
