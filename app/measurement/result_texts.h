// The four results of a run as the result window shows them.
#pragma once

#include <QString>

namespace pelmora {

struct ResultTexts
{
    QString time;     // txtTime: the measuring time, seconds, without thousands separators
    QString average;  // txtAverage: average power, W
    QString powerMax; // txtPower_Max: largest power, W
    QString energy;   // txtJule: energy, J
};

} // namespace pelmora
