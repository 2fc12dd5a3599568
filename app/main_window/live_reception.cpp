/*
 * Builds the live-reading pipeline. The receive handlers decode each port's frames into readings
 * and pass them to the display fan-out, the silence watch hears each meter, and the power is
 * computed after meter 2's readings. Members are built in declaration order: displays_ exists
 * before silence_, silence_ before power_, and all of these before handlers_, so each callback's
 * target exists. The silence watch withdraws the power when a meter goes quiet, and the power asks
 * whether any meter is silent.
 */
#include "main_window/live_reception.h"

#include "platform/interval_timer.h"
#include "serial/comm_control.h"

namespace pelmora {

LiveReception::LiveReception(const std::array<CommControl*, 2>& ports,
                             std::array<MeterReading, 2>& readings, IntervalTimer& energyTimer,
                             MeasureWindow& window, AuxiliaryWindows& windows,
                             std::function<void()> captionsShown, QObject* parent)
    : QObject(parent), display_(window, windows, std::move(captionsShown)), silence_(displays_, [this] { power_.withdraw(); }),
      // The energy timer keeps its current second when the same period is set again, as it is
      // with every reading of meter 2.
      power_(
          readings[indexOf(Meter::One)], readings[indexOf(Meter::Two)], displays_,
          [&energyTimer](int milliseconds) { energyTimer.setInterval(milliseconds); },
          [this] { return silence_.anySilent(); }),
      handlers_{ReceiveHandler(Meter::One, *ports[indexOf(Meter::One)], decoder_,
                               readings[indexOf(Meter::One)], displays_,
                               [this] { silence_.heard(Meter::One); }),
                // Only meter 2's readings run the power step.
                ReceiveHandler(Meter::Two, *ports[indexOf(Meter::Two)], decoder_,
                               readings[indexOf(Meter::Two)], displays_, [this] {
                                   // Meter 2 is marked heard before the power step, so the step
                                   // does not find it silent.
                                   silence_.heard(Meter::Two);
                                   power_.powerStep();
                               })}
{
    for (const Meter meter : kBothMeters) {
        ReceiveHandler& handler = handlers_[indexOf(meter)];
        // The reference points into the handlers_ member and stays valid while this lives. Using
        // this as the context ends the connection when this is destroyed.
        connect(ports[indexOf(meter)], &CommControl::comm, this, [&handler] { handler.onComm(); });
    }
    // The energy timer's ticks reach the power through energyTick.
    connect(&energyTimer, &IntervalTimer::tick, this, &LiveReception::energyTick);
}

LiveReception::~LiveReception() = default;

} // namespace pelmora
