// The port button: asks for each closed meter port's number and opens it, and tells the
// operator when an open meter's connection is lost.
#pragma once

#include "acquisition/meter.h"
#include "platform/dialogs.h"
#include "serial/comm_control.h"

#include <QCoreApplication>
#include <QString>
#include <array>
#include <optional>

namespace pelmora {

class PortSetupFlow
{
    Q_DECLARE_TR_FUNCTIONS(PortSetupFlow)

public:
    PortSetupFlow(CommControl& meter1, CommControl& meter2, Dialogs& dialogs);

    // The click of the port button.
    void run();

    // While `context` lives, every connectionLost of either control shows one warning box,
    // titled with the meter's port, with what the control reported.
    void watchConnections(QObject* context);

private:
    // The port number an entry names, if it names one of 1 to 15.
    static std::optional<int> portNumber(const QString& entry);
    static QString portTitle(Meter meter);
    void reportConnectionLost(Meter meter, const QString& description);
    CommControl& control(Meter meter) const { return *controls_[indexOf(meter)]; }
    bool bothOpen() const;
    void askAndOpen(Meter meter);

    std::array<CommControl*, 2> controls_;
    Dialogs& dialogs_;
};

} // namespace pelmora
