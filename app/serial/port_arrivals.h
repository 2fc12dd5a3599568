// Word that serial ports may have appeared: a USB adapter plugged in again, a port link made
// anew, the PC back from sleep. A port that was lost for longer than its reopen window is
// looked for again at once on this word, instead of waiting for the operator. The word says
// nothing about which port: the one waiting tries its own.
#pragma once

#include <QObject>
#include <memory>

namespace pelmora {

class PortArrivals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Ports may have come (or gone). Several may come for one device.
    void arrived();
};

// The platform's watch: on Linux the port directory and /dev (inotify), on Windows the
// device-arrival and resume broadcasts of a hidden window. A watch that cannot be set up logs
// why and never says anything.
std::unique_ptr<PortArrivals> watchPortArrivals();

} // namespace pelmora
