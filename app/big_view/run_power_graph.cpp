/*
 * Draws the power of one run against time as a line graph whose vertical range snaps to tidy
 * values. startRun sets the run's length and clears the points. addPoint appends each second and
 * power, widens the recorded highest and lowest power, and schedules a repaint. paintEvent scales
 * the axes with powerMaximum and powerMinimum, which round those extremes outward through
 * tidyAbove. The time axis runs from 0 to the run's length, so points past the end are drawn at
 * the right edge.
 */
#include "big_view/run_power_graph.h"

#include "text/number_text.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

QString text(double value)
{
    return QString::fromStdString(generalTextSingle(static_cast<float>(value)));
}

} // namespace

// Returns the smallest of 1, 2, 5 or 10 times the value's power of ten that is not below the
// value: 37 gives 50, 120 gives 200, 500 stays 500. Zero, negative or non-finite values give 1.
double tidyAbove(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 2.0, 5.0, 10.0})
        if (step * decade >= value * (1 - 1e-12))
            return step * decade;
    return 10 * decade;
}

RunPowerGraph::RunPowerGraph(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RunPowerGraph::startRun(double seconds)
{
    // A zero, negative or non-finite length becomes 1 second, so paintEvent never divides by zero.
    seconds_ = std::isfinite(seconds) && seconds > 0 ? seconds : 1;
    points_.clear();
    // Both extremes start at 0 and only widen, so the vertical range always includes zero.
    highest_ = 0;
    lowest_ = 0;
    update();
}

void RunPowerGraph::addPoint(double second, double watts)
{
    // A non-finite power is dropped, so it never reaches the extremes or the line.
    if (!std::isfinite(watts))
        return;
    points_.emplace_back(second, watts);
    highest_ = std::max(highest_, watts);
    lowest_ = std::min(lowest_, watts);
    update();
}

double RunPowerGraph::powerMaximum() const
{
    // A highest power of 37 gives a top of 50. With no points, or only zeros, the range is 0 to 1;
    // with only negative points the top is 0.
    return highest_ > 0 ? tidyAbove(highest_) : (lowest_ < 0 ? 0 : 1);
}

double RunPowerGraph::powerMinimum() const
{
    // Negative power is mirrored through tidyAbove, so a lowest power of −37 gives −50.
    return lowest_ < 0 ? -tidyAbove(-lowest_) : 0;
}

void RunPowerGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);

    QFont font = this->font();
    // Text size follows the smaller of 14% of the height and 5% of the width, and is never under 6
    // pixels.
    font.setPixelSize(std::max(6, static_cast<int>(std::min(height() * 0.14, width() * 0.05))));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double yMax = powerMaximum();
    const double yMin = powerMinimum();
    const QString top = text(yMax) + QStringLiteral(" W");
    const QString bottom = text(yMin);
    const QString end = text(seconds_) + QStringLiteral(" s");
    const double pad = metrics.height() * 0.3;
    const double labelWidth = std::max(metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom));
    // The plot area leaves room on the left for the wider power label, and half a line above so
    // the top label, centred on the top edge, fits. It leaves half the end label on the right, and
    // one and a half lines below for the time labels.
    const QRectF area(labelWidth + 2 * pad, pad + metrics.height() / 2,
                      width() - labelWidth - 3 * pad - metrics.horizontalAdvance(end) / 2,
                      height() - 2 * pad - metrics.height() * 1.5);

    const QColor ink = colours.color(QPalette::Text);
    painter.setPen(QPen(colours.color(QPalette::Mid), 1));
    painter.drawRect(area);
    painter.setPen(ink);
    painter.drawText(QRectF(pad, area.top() - metrics.height() / 2, labelWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, top);
    painter.drawText(QRectF(pad, area.bottom() - metrics.height() / 2, labelWidth, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, bottom);
    painter.drawText(QRectF(area.left() - metrics.height(), area.bottom() + pad, 2 * metrics.height(),
                            metrics.height()),
                     Qt::AlignCenter, QStringLiteral("0"));
    const double endWidth = metrics.horizontalAdvance(end);
    painter.drawText(QRectF(area.right() - endWidth / 2, area.bottom() + pad, endWidth, metrics.height()),
                     Qt::AlignCenter, end);
    if (yMin < 0) {
        // The zero line sits at the share of the range below zero, so from −50 to 50 it falls
        // halfway up.
        const double zero = area.bottom() - area.height() * (0 - yMin) / (yMax - yMin);
        painter.setPen(QPen(colours.color(QPalette::Mid), 1, Qt::DashLine));
        painter.drawLine(QPointF(area.left(), zero), QPointF(area.right(), zero));
    }
    // The frame and labels are drawn even with no points or with an area too small to plot into.
    if (points_.empty() || area.width() <= 1 || area.height() <= 1)
        return;

    // Maps a second and a power into the area: time as a share of the run, clamped to 0–1, and
    // power as a share of yMin to yMax, with yMin at the bottom.
    auto at = [&](const QPointF& p) {
        const double x = std::clamp(p.x() / seconds_, 0.0, 1.0);
        return QPointF(area.left() + area.width() * x,
                       area.bottom() - area.height() * (p.y() - yMin) / (yMax - yMin));
    };
    // A long run has more seconds than the graph has pixels: each column draws the lowest and
    // highest power it holds.
    QPainterPath line(at({0, 0}));
    // There is one column per whole pixel of the area's width, and at least one.
    const int columns = std::max(1, static_cast<int>(area.width()));
    int column = -1;
    double low = 0, high = 0, second = 0;
    auto flush = [&] {
        if (column < 0)
            return;
        // Each column is a vertical stroke from its lowest to its highest power at the time of its
        // first point; a single point makes one vertex.
        line.lineTo(at({second, low}));
        if (high != low)
            line.lineTo(at({second, high}));
    };
    for (const QPointF& p : points_) {
        const int c = static_cast<int>(std::clamp(p.x() / seconds_, 0.0, 1.0) * columns);
        // With at most two points per column, every point is joined directly; beyond that, points
        // are binned. For example, 600 columns and 1800 points bin three points per column.
        if (points_.size() <= static_cast<std::size_t>(2 * columns)) {
            line.lineTo(at(p));
            continue;
        }
        // Entering a new column flushes the previous one and starts the new one from this point.
        if (c != column) {
            flush();
            column = c;
            low = high = p.y();
            second = p.x();
        } else {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    // The last column is still pending after the loop.
    flush();
    // The pen thickens with the widget at 1/80 of its height, but is never under 1.5 pixels.
    QPen pen(ink, std::max(1.5, height() / 80.0));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(line);
    // The newest point, marked so that it shows without colour.
    const QPointF last = at(points_.back());
    painter.setBrush(ink);
    painter.drawEllipse(last, pen.widthF() * 2, pen.widthF() * 2);
}

} // namespace pelmora
