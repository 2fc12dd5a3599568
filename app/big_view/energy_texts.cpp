/*
 * Makes the big view's two energy texts from watt-seconds: joules as the general text of a float,
 * and watt-hours rounded before they are formatted.
 */
#include "big_view/energy_texts.h"

#include "text/number_text.h"

#include <cmath>

namespace pelmora {
double roundedToSignificant(double value, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    // The step is one unit of the last digit kept. For 12345 with 4 digits, floor(log10) is 4, so
    // the step is 10 and the result is 12350.
    const double step = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - (digits - 1));
    return std::round(value / step) * step;
}

EnergyTexts energyTexts(double wattSeconds)
{
    return {QString::fromStdString(generalTextSingle(static_cast<float>(wattSeconds))),
            QString::fromStdString(generalText(roundedToSignificant(wattSeconds / 3600, 4)))};
}

} // namespace pelmora
