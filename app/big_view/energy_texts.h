// The day's energy as the big view shows it: joules (the watt-seconds summed once a second from
// the power shown) with watt-hours beside them.
#pragma once

#include <QString>

namespace pelmora {

struct EnergyTexts
{
    QString joules;    // general text, 7 significant digits, as the power is shown
    QString wattHours; // 4 significant digits: a conversion beside the joules
};

EnergyTexts energyTexts(double wattSeconds);

// `value` rounded to `digits` significant digits (0 and non-finite values stay as they are).
double roundedToSignificant(double value, int digits);

} // namespace pelmora
