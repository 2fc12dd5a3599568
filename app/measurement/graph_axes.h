// The axes of one graph and the point plotted last, as the main window keeps them.
#pragma once

#include <limits>

namespace pelmora {

struct GraphAxes
{
    double xMaximum = 0;
    double xZero = 0;
    double yMaximum = 0;
    float yMinimum = 0;
    double markerRadius = 0; // X units; held in single precision for the characteristic graph
    double pointX = 0;       // after clamping
    float pointY = 0;        // after clamping
};

// Single precision, as the Y of a plotted point is kept; a value beyond its range becomes an
// infinity instead of undefined behaviour.
inline float toSingle(double value)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest)
        return std::numeric_limits<float>::infinity();
    if (value < -kLargest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace pelmora
