/*
 * Supplies makeCommControl with a SerialCommControl, so callers see only the CommControl
 * interface.
 */
#include "serial/comm_control_factory.h"

#include "serial/serial_comm_control.h"

namespace pelmora {

std::unique_ptr<CommControl> makeCommControl(QObject* parent)
{
    return std::make_unique<SerialCommControl>(parent);
}

} // namespace pelmora
