// The thread's execution state while a run is held awake: the system and the screen are
// required until the hold ends, however it ends; then the state is continuous alone, which
// lets the machine sleep as the user set it.
#include "platform/keep_awake.h"

#include <gtest/gtest.h>
#include <memory>
#include <windows.h>

namespace pelmora {
namespace {

// The thread's state as the last call left it. Reading it means setting it: it is set back
// to what it was.
EXECUTION_STATE threadState()
{
    const EXECUTION_STATE state = SetThreadExecutionState(ES_CONTINUOUS);
    SetThreadExecutionState(state);
    return state;
}

constexpr EXECUTION_STATE kAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;

TEST(ThreadExecutionState, HeldTheSystemAndScreenAreRequiredUntilReleasedOrGone)
{
    std::unique_ptr<KeepAwake> keepAwake = systemKeepAwake();
    keepAwake->hold();
    keepAwake->hold();
    EXPECT_EQ(threadState(), kAwake);

    keepAwake->release();
    EXPECT_EQ(threadState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));

    // The program ends during a run.
    keepAwake->hold();
    EXPECT_EQ(threadState(), kAwake);
    keepAwake.reset();
    EXPECT_EQ(threadState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
}

} // namespace
} // namespace pelmora
