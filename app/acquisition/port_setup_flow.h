// The port button: asks for each closed meter port's number and opens it, and tells the
// operator when an open meter's connection is lost.
#pragma once

#include "comm_control.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QString>

namespace pelmora {

class PortSetupFlow
{
    Q_DECLARE_TR_FUNCTIONS(PortSetupFlow)

public:
    PortSetupFlow(CommControl& meter1, CommControl& meter2, Dialogs& dialogs);

    // The click of the port button.
    void run();

    // One warning box, titled with the meter's port, saying that its connection was lost.
    // meter is 1 or 2; description is what the control reported.
    void reportConnectionLost(int meter, const QString& description);

    // Shows reportConnectionLost for every connectionLost of either control while `context`
    // lives.
    void watchConnections(QObject* context);

    static QString portTitle(int meter);

private:
    void turn(CommControl& control, int meter);

    CommControl& meter1_;
    CommControl& meter2_;
    Dialogs& dialogs_;
};

} // namespace pelmora
