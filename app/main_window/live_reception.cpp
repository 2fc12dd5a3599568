#include "live_reception.h"

#include "comm_control.h"
#include "interval_timer.h"
#include "program_state.h"

namespace pelmora {

LiveReception::LiveReception(CommControl& MSComm1, CommControl& MSComm2, ProgramState& state,
                             IntervalTimer& Timer2, Ui::frmMeasure& ui, AuxiliaryWindows& windows,
                             QObject* parent)
    : QObject(parent), display_(ui, windows),
      // Timer2 keeps its current second when the same period is set again, as it is with
      // every reading of meter 2.
      power_(state.meter1(), state.meter2(), display_, state.power, state.energyTotal,
             [&Timer2](int milliseconds) { Timer2.setInterval(milliseconds); }),
      meter1_(0, MSComm1, decoder_, state.meter1(), display_),
      meter2_(1, MSComm2, decoder_, state.meter2(), display_, [this] { power_.powerStep(); })
{
    connect(&MSComm1, &CommControl::comm, this, [this] { meter1_.onComm(); });
    connect(&MSComm2, &CommControl::comm, this, [this] { meter2_.onComm(); });
    connect(&Timer2, &IntervalTimer::tick, this, &LiveReception::timer2Tick);
}

LiveReception::~LiveReception() = default;

} // namespace pelmora
