/*
 * Carries out the scale rule that graphs and the results picture share. toSingle narrows a value
 * to float, saturating to an infinity; hasScale checks that a box has a finite, non-zero extent;
 * clampToAxes pulls a point inside an AxisRange; mapIntoArea maps a user point linearly onto a
 * rectangle.
 */
#include "measurement/graph_scale.h"

#include <QtNumeric>
#include <cmath>
#include <limits>

namespace pelmora {

float toSingle(double value)
{
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    // 1e40 becomes +infinity. A NaN fails both tests and is cast through unchanged.
    if (value > kLargest)
        return std::numeric_limits<float>::infinity();
    if (value < -kLargest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool hasScale(const AxisBox& box)
{
    const double width = box.right - box.left;
    const double height = box.bottom - box.top;
    return std::isfinite(width) && std::isfinite(height) && width != 0 && height != 0;
}

ClampedPoint clampToAxes(const AxisRange& axes, double x, double y)
{
    ClampedPoint p{x, toSingle(y)};
    // X is clamped to the maximum first and then to the zero, so when xZero exceeds xMaximum the
    // zero wins.
    if (p.x > axes.xMaximum)
        p.x = axes.xMaximum;
    if (p.x < axes.xZero)
        p.x = axes.xZero;
    if (static_cast<double>(p.y) > axes.yMaximum)
        p.y = toSingle(axes.yMaximum);
    if (p.y < axes.yMinimum)
        p.y = axes.yMinimum;
    return p;
}

QPointF mapIntoArea(const AxisBox& box, const QRectF& area, QPointF user)
{
    if (!hasScale(box))
        return {qQNaN(), qQNaN()};
    // The box's top (yMaximum) lands on the area's top, so Y grows upwards: for top 10, bottom 0,
    // area top 0 and height 100, y = 2.5 maps to (2.5 − 10) / (0 − 10) × 100 = 75.
    return {area.left() + (user.x() - box.left) / (box.right - box.left) * area.width(),
            area.top() + (user.y() - box.top) / (box.bottom - box.top) * area.height()};
}

} // namespace pelmora
