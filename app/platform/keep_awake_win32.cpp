#include "platform/keep_awake.h"

#include <QDebug>
#include <windows.h>

namespace pelmora {
namespace {

// The execution state belongs to the thread that sets it and lasts until that thread sets it
// again or ends; the run's timer ticks on the program's one window thread, which therefore
// both sets and clears it. ES_CONTINUOUS keeps the state until the next call; ES_SYSTEM_REQUIRED
// keeps the system from sleeping, ES_DISPLAY_REQUIRED the screen from turning off.
class ThreadExecutionState : public KeepAwake
{
public:
    ~ThreadExecutionState() override { release(); }

    void hold() override
    {
        if (held_)
            return;
        held_ = set(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    }

    void release() override
    {
        if (!held_)
            return;
        held_ = false;
        set(ES_CONTINUOUS);
    }

private:
    // Returns false, and says so once in the log, when the system refuses the state.
    bool set(EXECUTION_STATE state)
    {
        if (SetThreadExecutionState(state) != 0)
            return true;
        if (!refusalLogged_) {
            refusalLogged_ = true;
            qWarning().noquote() << "the machine may sleep during a run: the system refused "
                                    "execution state"
                                 << Qt::hex << Qt::showbase << state;
        }
        return false;
    }

    bool held_ = false;
    bool refusalLogged_ = false;
};

} // namespace

std::unique_ptr<KeepAwake> systemKeepAwake()
{
    return std::make_unique<ThreadExecutionState>();
}

} // namespace pelmora
