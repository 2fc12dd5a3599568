#include "acquisition/meter_finder.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace pelmora {

MeterProbe::MeterProbe(PortOpener opener, ProbeTiming timing, QObject* parent)
    : QObject(parent), opener_(std::move(opener)), timing_(timing),
      relay_(std::make_shared<Relay>()), answerDue_(new QTimer(this))
{
    relay_->probe = this;
    answerDue_->setSingleShot(true);
    answerDue_->setTimerType(Qt::PreciseTimer);
    connect(answerDue_, &QTimer::timeout, this, &MeterProbe::finish);
}

MeterProbe::~MeterProbe()
{
    {
        const std::lock_guard lock(relay_->mutex);
        relay_->probe = nullptr;
    }
    if (run_)
        run_->finish();
}

void MeterProbe::start(std::vector<CataloguedPort> ports)
{
    if (run_)
        return;
    // Called from a probe thread: hands over to this thread. Posting is safe from any thread,
    // and the relay keeps the probe from going away meanwhile.
    const std::shared_ptr<Relay> relay = relay_;
    auto settled = [relay] {
        const std::lock_guard lock(relay->mutex);
        if (relay->probe)
            QMetaObject::invokeMethod(relay->probe, &MeterProbe::finish, Qt::QueuedConnection);
    };
    answerDue_->start(timing_.answer);
    run_ = ProbeRun::start(std::move(ports), timing_, opener_, settled);
}

void MeterProbe::finish()
{
    if (!run_)
        return;
    answerDue_->stop();
    const std::vector<PortFinding> findings = run_->finish();
    run_.reset();
    emit finished(findings);
}

ProbingMeterFinder::ProbingMeterFinder(std::unique_ptr<PortCatalogue> catalogue, PortOpener opener,
                                       ProbeTiming timing)
    : catalogue_(std::move(catalogue)), opener_(std::move(opener)), timing_(timing)
{}

std::vector<PortFinding> ProbingMeterFinder::find(const std::vector<int>& held)
{
    std::vector<CataloguedPort> ports = catalogue_->ports();
    for (CataloguedPort& port : ports)
        port.held = std::find(held.begin(), held.end(), port.number) != held.end();

    std::vector<PortFinding> findings;
    bool done = false;
    QEventLoop loop;
    MeterProbe probe(opener_, timing_);
    QObject::connect(&probe, &MeterProbe::finished, &loop,
                     [&](const std::vector<PortFinding>& found) {
                         findings = found;
                         done = true;
                         loop.quit();
                     });
    probe.start(std::move(ports));
    // Readings, timers and painting go on; what the operator clicks or types meanwhile waits
    // until the search is over, as it would behind a box.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return findings;
}

} // namespace pelmora
