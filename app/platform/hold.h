// Blocking wait on the user-interface thread, used while the title splash is up.
#pragma once

#include <chrono>

namespace pelmora {

// Returns once strictly more than `minimum` has passed on the monotonic clock, without
// processing any events in the meantime (a change of the wall clock does not shorten or
// lengthen it).
void holdWithoutEvents(std::chrono::steady_clock::duration minimum);

} // namespace pelmora
