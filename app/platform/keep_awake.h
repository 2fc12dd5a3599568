// Keeps the machine awake and its screen on while a run goes. Reading a serial port is not
// user input: without this a laptop on battery turns its screen off after a few minutes and
// goes to sleep a little later, in the middle of a run.
#pragma once

#include <memory>

namespace pelmora {

class KeepAwake
{
public:
    virtual ~KeepAwake() = default;

    // From now on the machine does not sleep and the screen stays on. Holding again changes
    // nothing. Called on the thread that runs the program's timers.
    virtual void hold() = 0;
    // The machine may sleep again as the user set it. Releasing what is not held changes
    // nothing.
    virtual void release() = 0;
};

// The platform's own (library pelmora_keep_awake): the thread's execution state on Windows, the
// desktop's screen saver on the session bus elsewhere. It releases what it holds when it goes.
std::unique_ptr<KeepAwake> systemKeepAwake();

} // namespace pelmora
