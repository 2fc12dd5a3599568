// The power of the two meters and the energy summed from it once a second.
#pragma once

#include "acquisition/meter_slot.h"

#include <QString>
#include <functional>

namespace pelmora {

class LiveDisplay;

class LivePower
{
public:
    // `setEnergyPeriod` sets the period of the energy timer (a period it already has must
    // not restart its current second). `anyMeterSilent` tells whether a meter has stopped
    // sending; while one has, no power is computed.
    LivePower(const MeterSlot& meter1, const MeterSlot& meter2, LiveDisplay& display, float& power,
              double& energyTotal, std::function<void(int)> setEnergyPeriod,
              std::function<bool()> anyMeterSilent = {});

    // After every reading of meter 2.
    void powerStep();
    // Every tick of the energy timer.
    void energyTick();
    // A meter fell silent: its last value no longer stands for the present, so the power is
    // 0 and its box empty (which the energy tick reads as 0) until the power step passes again.
    void withdraw();

private:
    const MeterSlot& meter1_;
    const MeterSlot& meter2_;
    LiveDisplay& display_;
    float& power_;
    double& energyTotal_;
    std::function<void(int)> setEnergyPeriod_;
    std::function<bool()> anyMeterSilent_;
    QString shownPower_; // the text of the power as last shown
};

} // namespace pelmora
