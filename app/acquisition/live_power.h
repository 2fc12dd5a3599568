// The power of the two meters and the energy summed from it once a second.
#pragma once

#include "meter_slot.h"

#include <QString>
#include <functional>

namespace pelmora {

class LiveDisplay;

class LivePower
{
public:
    // `setEnergyPeriod` sets the period of the energy timer (a period it already has must
    // not restart its current second).
    LivePower(const MeterSlot& meter1, const MeterSlot& meter2, LiveDisplay& display, float& power,
              double& energyTotal, std::function<void(int)> setEnergyPeriod);

    // After every reading of meter 2.
    void powerStep();
    // Every tick of the energy timer.
    void energyTick();

private:
    const MeterSlot& meter1_;
    const MeterSlot& meter2_;
    LiveDisplay& display_;
    float& power_;
    double& energyTotal_;
    std::function<void(int)> setEnergyPeriod_;
    QString shownPower_; // the text of the power as last shown
};

} // namespace pelmora
