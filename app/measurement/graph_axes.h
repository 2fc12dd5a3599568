// The axes of one graph and the point plotted last, as the main window keeps them.
#pragma once

#include "measurement/graph_scale.h"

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

    AxisRange range() const { return {xZero, xMaximum, yMinimum, yMaximum}; }
};

} // namespace pelmora
