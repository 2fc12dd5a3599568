/*
 * The Windows build's makeCommControl, returning a Win32CommControl behind the same CommControl
 * interface.
 */
#include "serial/comm_control_factory.h"
#include "serial/win32_comm_control.h"

namespace pelmora {

std::unique_ptr<CommControl> makeCommControl(QObject* parent)
{
    return std::make_unique<Win32CommControl>(parent);
}

} // namespace pelmora
