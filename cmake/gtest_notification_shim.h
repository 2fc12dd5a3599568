// GoogleTest's Notification for compilers without std::mutex and std::condition_variable
// (MinGW-w64's win32 thread model), given to GoogleTest before its own, which needs them. Only
// GoogleTest's thread helpers use it, when a controller thread lets a new thread start; the
// project's tests never do, so a plain wait on an atomic flag serves.
#pragma once

#include <atomic>

namespace testing::internal {

class Notification
{
public:
    void Notify() { notified_.store(true, std::memory_order_release); }
    void WaitForNotification()
    {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified_{false};
};

} // namespace testing::internal
