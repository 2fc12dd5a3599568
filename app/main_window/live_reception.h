// Live readings of the two meters: each port's receive handler (decoding every accepted frame
// through the registered component), the power after every reading of meter 2, the energy
// timer Timer2, and the watch for a meter that stops sending.
#pragma once

#include "acquisition/component_frame_decoder.h"
#include "acquisition/live_power.h"
#include "acquisition/meter_silence.h"
#include "acquisition/receive_handler.h"
#include "main_window/measure_live_display.h"

#include <QObject>
#include <array>

namespace Ui {
class frmMeasure;
}

namespace pelmora {

class AuxiliaryWindows;
class CommControl;
class IntervalTimer;
struct ProgramState;

class LiveReception : public QObject
{
    Q_OBJECT

public:
    // Everything passed must outlive this.
    LiveReception(CommControl& MSComm1, CommControl& MSComm2, ProgramState& state,
                  IntervalTimer& Timer2, Ui::frmMeasure& ui, AuxiliaryWindows& windows,
                  QObject* parent = nullptr);
    ~LiveReception() override;

    // The tick of Timer2: one second of energy.
    void timer2Tick() { power_.energyTick(); }

    const ReceiveHandler& receiveHandler(Meter meter) const { return handlers_[indexOf(meter)]; }

private:
    ComponentFrameDecoder decoder_;
    MeasureLiveDisplay display_;
    MeterSilence silence_;
    LivePower power_;
    std::array<ReceiveHandler, 2> handlers_; // by indexOf(Meter)
};

} // namespace pelmora
