#include "platform/hold.h"

#include <algorithm>
#include <thread>

namespace pelmora {

void holdWithoutEvents(std::chrono::steady_clock::duration minimum)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Sleep in short steps rather than spin; nothing else may run meanwhile anyway.
    constexpr Clock::duration step = std::chrono::milliseconds(10);
    for (Clock::duration elapsed = Clock::now() - start; elapsed <= minimum;
         elapsed = Clock::now() - start) {
        std::this_thread::sleep_for(std::min(step, minimum - elapsed + Clock::duration(1)));
    }
}

} // namespace pelmora
