#include "platform/foreground.h"

#include <windows.h>

namespace pelmora {

void allowToComeForward(qint64 processId)
{
    // Succeeds only while this process may itself set the foreground window (it was started
    // by the program in front, or has the last input); otherwise the other window flashes.
    if (!AllowSetForegroundWindow(static_cast<DWORD>(processId)))
        qInfo("Cannot let process %lld come to the front (error %lu)", processId, GetLastError());
}

} // namespace pelmora
