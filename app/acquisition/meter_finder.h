// What the port button learns before it asks for the numbers: where meters stream now, and
// whether a number above 15 names a port that exists.
#pragma once

#include "acquisition/meter_probe.h"
#include "serial/port_catalogue.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

class QTimer;

namespace pelmora {

// The probe for the user-interface thread: start() returns at once, finished() comes on this
// thread when every port is settled or the answer is due, whichever is first.
class MeterProbe : public QObject
{
    Q_OBJECT
public:
    explicit MeterProbe(PortOpener opener = openListeningPort, ProbeTiming timing = {},
                        QObject* parent = nullptr);
    ~MeterProbe() override;

    void start(std::vector<CataloguedPort> ports);
    bool running() const { return run_ != nullptr; }

signals:
    void finished(const std::vector<PortFinding>& findings);

private:
    // The probe threads reach the probe only through this, and not once it is gone.
    struct Relay
    {
        std::mutex mutex;
        MeterProbe* probe = nullptr;
    };

    void finish();

    PortOpener opener_;
    ProbeTiming timing_;
    std::shared_ptr<Relay> relay_;
    std::shared_ptr<ProbeRun> run_;
    QTimer* answerDue_;
};

class MeterFinder
{
public:
    virtual ~MeterFinder() = default;

    // Listens to every port but those in `held` (the numbers this program has open, listed as
    // held); the window keeps working meanwhile.
    virtual std::vector<PortFinding> find(const std::vector<int>& held) = 0;
    virtual bool portExists(int number) = 0;
};

// The finder over the computer's ports: while it listens, events go on being handled (an open
// meter's readings keep coming, the window repaints); input waits. The main window shows the
// wait cursor meanwhile.
class ProbingMeterFinder : public MeterFinder
{
public:
    explicit ProbingMeterFinder(std::unique_ptr<PortCatalogue> catalogue,
                                PortOpener opener = openListeningPort, ProbeTiming timing = {});

    std::vector<PortFinding> find(const std::vector<int>& held) override;
    bool portExists(int number) override { return catalogue_->exists(number); }

private:
    std::unique_ptr<PortCatalogue> catalogue_;
    PortOpener opener_;
    ProbeTiming timing_;
};

} // namespace pelmora
