// The port button: asks for each closed meter port's number and opens it, and tells the
// operator when an open meter's connection is lost.
#pragma once

#include "acquisition/meter.h"
#include "acquisition/meter_finder.h"
#include "platform/dialogs.h"
#include "serial/comm_control.h"

#include <QCoreApplication>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace pelmora {

class PortSetupFlow
{
    Q_DECLARE_TR_FUNCTIONS(PortSetupFlow)

public:
    // With a finder, the button first looks for the meters and offers their ports in the
    // prompts, and numbers above 15 open ports that exist; the finder must outlive the flow.
    PortSetupFlow(CommControl& meter1, CommControl& meter2, Dialogs& dialogs,
                  MeterFinder* finder = nullptr);

    // The click of the port button. A click while the button is still at work does nothing.
    void run();

    // While `context` lives, every connectionLost of either control shows one warning box,
    // titled with the meter's port, with what the control reported.
    void watchConnections(QObject* context);

private:
    // The port number an entry names, if it names one of 1 to 15, or one up to 255 that exists.
    std::optional<int> portNumber(const QString& entry) const;
    static QString portTitle(Meter meter);
    void reportConnectionLost(Meter meter, const QString& description);
    CommControl& control(Meter meter) const { return *controls_[indexOf(meter)]; }
    bool bothOpen() const;
    // Port 1 is offered the lowest port with a meter, port 2 the next one not given to port 1.
    std::optional<int> offerFor(Meter meter) const;
    QString foundLine() const;
    bool bothOnVoltage() const;
    void askAndOpen(Meter meter);

    std::array<CommControl*, 2> controls_;
    Dialogs& dialogs_;
    MeterFinder* finder_;
    bool running_ = false;
    std::vector<PortFinding> meters_; // found at this click, lowest number first
    std::optional<int> offered1_;     // what port 1's prompt held at this click
};

} // namespace pelmora
