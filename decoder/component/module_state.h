// Live objects, references to the class object and server locks of the loaded component:
// DllCanUnloadNow agrees only when all are zero. Kept apart, so that an unbalanced
// LockServer(FALSE) cannot cancel a reference somebody still holds.
#pragma once

namespace quorvel::component {

class ModuleState
{
public:
    static void objectCreated() noexcept;
    static void objectDestroyed() noexcept;
    static void factoryAcquired() noexcept;
    static void factoryReleased() noexcept;
    static void lock() noexcept;
    // False when there was no lock to release.
    static bool unlock() noexcept;
    static bool canUnload() noexcept;
};

} // namespace quorvel::component
