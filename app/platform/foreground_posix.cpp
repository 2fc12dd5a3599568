#include "platform/foreground.h"

namespace pelmora {

void allowToComeForward(qint64 /*processId*/)
{
    // The window managers here decide themselves whether a raised window takes the focus.
}

} // namespace pelmora
