// The straight line through the points of a voltage–current characteristic, fitted by least
// squares of the voltage on the current, and the two numbers the lesson reads from it: the
// electromotive force E, the voltage at zero current, and the internal resistance r, minus the
// slope (V = E − r·I).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace pelmora {

struct IvPoint
{
    double amperes = 0;
    double volts = 0;
};

// Fewer distinct currents than this give a line through any points (two) or none at all.
inline constexpr std::size_t kFewestFitCurrents = 3;

struct IvFit
{
    double emf = 0;                // E, volts
    double internalResistance = 0; // r, ohms
    // How much of the voltages' spread the line explains, 0 to 1; 1 as well when every voltage
    // lies on it, a flat line included.
    double rSquared = 0;
    std::size_t points = 0; // the points that took part
};

// The fit through the points whose current and voltage are both finite numbers; the others
// are passed over. nullopt with fewer than kFewestFitCurrents distinct currents among them.
std::optional<IvFit> fitIv(std::span<const IvPoint> points);

} // namespace pelmora
