// How a graph puts a value on its area, the one rule of the live graphs and the results
// picture: a value is clamped to the axes (X to the maximum, then to the zero; Y in single
// precision, to the maximum, then to the minimum), and the axes' corners fall on the area's
// corners, Y growing upwards.
#pragma once

#include <QPointF>
#include <QRectF>

namespace pelmora {

// The user coordinates of a plot's corners.
struct AxisBox
{
    double left = 0;   // X at the area's left edge
    double top = 0;    // Y at its top edge
    double right = 0;  // X at its right edge
    double bottom = 0; // Y at its bottom edge
};

// A graph's axes as the plot uses them: both run from their zero to their maximum.
struct AxisRange
{
    double xZero = 0;
    double xMaximum = 0;
    float yMinimum = 0;
    double yMaximum = 0;

    AxisBox box() const { return {xZero, yMaximum, xMaximum, static_cast<double>(yMinimum)}; }
};

// A point after clamping: X in double precision, Y in single, as the graph keeps it.
struct ClampedPoint
{
    double x = 0;
    float y = 0;

    QPointF point() const { return {x, static_cast<double>(y)}; }
};

// Single precision, as the Y of a plotted point is kept; a value beyond its range becomes an
// infinity instead of undefined behaviour.
float toSingle(double value);

// Whether the box spans an area: a range of zero (a time of 0, a maximum typed as 0 or as text)
// or a non-finite one gives no scale, and the graph shows nothing until it is mended.
bool hasScale(const AxisBox& box);

ClampedPoint clampToAxes(const AxisRange& axes, double x, double y);

// Where a user point lands in area (device or page units); NaN for a box without a scale.
QPointF mapIntoArea(const AxisBox& box, const QRectF& area, QPointF user);

} // namespace pelmora
