// Live readings of the two meters: each port's receive handler (decoding every accepted frame
// through the registered component), the power after every reading of meter 2, the energy
// timer Timer2, and the watch for a meter that stops sending.
#pragma once

#include "acquisition/component_frame_decoder.h"
#include "acquisition/live_display_fan_out.h"
#include "acquisition/live_power.h"
#include "acquisition/meter_reading.h"
#include "acquisition/meter_silence.h"
#include "acquisition/receive_handler.h"
#include "main_window/measure_live_display.h"

#include <QObject>
#include <array>
#include <functional>

namespace pelmora {

class AuxiliaryWindows;
class CommControl;
class IntervalTimer;
class MeasureWindow;

class LiveReception : public QObject
{
    Q_OBJECT

public:
    // The ports by indexOf(Meter): MSComm1, MSComm2. Everything passed must outlive this.
    // captionsShown runs after a meter's captions were shown (see MeasureLiveDisplay).
    LiveReception(const std::array<CommControl*, 2>& ports, std::array<MeterReading, 2>& readings,
                  IntervalTimer& energyTimer, MeasureWindow& window, AuxiliaryWindows& windows,
                  std::function<void()> captionsShown = {}, QObject* parent = nullptr);
    ~LiveReception() override;

    // The tick of the energy timer: one second of energy.
    void energyTick() { power_.energyTick(); }

    const ReceiveHandler& receiveHandler(Meter meter) const { return handlers_[indexOf(meter)]; }
    LivePower& power() { return power_; }
    const MeterSilence& silence() const { return silence_; }
    const LivePower& power() const { return power_; }
    // Another view of the live readings, after the main window's; it must outlive this.
    void addDisplay(LiveDisplay& display) { displays_.add(display); }

private:
    ComponentFrameDecoder decoder_;
    MeasureLiveDisplay display_;
    LiveDisplayFanOut displays_{display_};
    MeterSilence silence_;
    LivePower power_;
    std::array<ReceiveHandler, 2> handlers_; // by indexOf(Meter)
};

} // namespace pelmora
