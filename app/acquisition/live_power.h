// The power of the two meters and the day's energy summed from it once a second.
#pragma once

#include "acquisition/meter_reading.h"

#include <functional>

namespace pelmora {

class LiveDisplay;

class LivePower
{
public:
    // `setEnergyPeriod` sets the period of the energy timer (a period it already has must
    // not restart its current second). `anyMeterSilent` tells whether a meter has stopped
    // sending; while one has, no power is computed. The readings and the display must
    // outlive this.
    LivePower(const MeterReading& meter1, const MeterReading& meter2, LiveDisplay& display,
              std::function<void(int)> setEnergyPeriod, std::function<bool()> anyMeterSilent = {});

    // After every reading of meter 2.
    void powerStep();
    // Every tick of the energy timer.
    void energyTick();
    // A meter fell silent: its last value no longer stands for the present, so the power is
    // 0 and its box empty (which adds 0 to the energy) until the power step passes again.
    void withdraw();
    // The day starts at start-up: no energy yet.
    void startDay() { energyTotal_ = 0; }

    // Watts: the latest power, 0 before the first; what a timed run samples.
    float power() const { return power_; }
    // Watt-seconds since the day started.
    double energyTotal() const { return energyTotal_; }

private:
    const MeterReading& meter1_;
    const MeterReading& meter2_;
    LiveDisplay& display_;
    std::function<void(int)> setEnergyPeriod_;
    std::function<bool()> anyMeterSilent_;
    float power_ = 0;
    double energyTotal_ = 0;
    // The power as its box shows it (7 significant digits), 0 while the box is empty: the
    // energy adds what the operator sees, not the unrounded power.
    double shownPower_ = 0;
};

} // namespace pelmora
