#include "main_window/live_reception.h"

#include "main_window/program_state.h"
#include "platform/interval_timer.h"
#include "serial/comm_control.h"

namespace pelmora {

LiveReception::LiveReception(CommControl& MSComm1, CommControl& MSComm2, ProgramState& state,
                             IntervalTimer& Timer2, Ui::frmMeasure& ui, AuxiliaryWindows& windows,
                             QObject* parent)
    : QObject(parent), display_(ui, windows), silence_(display_, [this] { power_.withdraw(); }),
      // Timer2 keeps its current second when the same period is set again, as it is with
      // every reading of meter 2.
      power_(
          state.slot(Meter::One), state.slot(Meter::Two), display_, state.power, state.energyTotal,
          [&Timer2](int milliseconds) { Timer2.setInterval(milliseconds); },
          [this] { return silence_.anySilent(); }),
      handlers_{
          ReceiveHandler(Meter::One, MSComm1, decoder_, state.slot(Meter::One), display_,
                         [this] { silence_.heard(Meter::One); }),
          // Only meter 2's readings run the power step.
          ReceiveHandler(Meter::Two, MSComm2, decoder_, state.slot(Meter::Two), display_, [this] {
              silence_.heard(Meter::Two);
              power_.powerStep();
          })}
{
    ReceiveHandler& meter1 = handlers_[indexOf(Meter::One)];
    ReceiveHandler& meter2 = handlers_[indexOf(Meter::Two)];
    connect(&MSComm1, &CommControl::comm, this, [&meter1] { meter1.onComm(); });
    connect(&MSComm2, &CommControl::comm, this, [&meter2] { meter2.onComm(); });
    connect(&Timer2, &IntervalTimer::tick, this, &LiveReception::timer2Tick);
}

LiveReception::~LiveReception() = default;

} // namespace pelmora
