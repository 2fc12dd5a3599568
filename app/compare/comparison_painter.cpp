/*
 * Paints a Comparison with QPainter and saves it as a picture or a CSV table. paintComparisonPage
 * lays out a fixed page: a title, five graphs in a three-by-two grid with the legend and fitted
 * numbers in the sixth cell, and the run table below. paintComparisonGraph and
 * paintComparisonLegend can also be called on their own for a single graph or legend. Each graph
 * first goes through drawAxes, which returns the plot rectangle and the font size; PlotMap then
 * turns axis values into plot coordinates for lines, markers, stems and the fitted line. Styles
 * come from comparisonStyle by run position, so lines, legend entries and table rows match.
 */
#include "compare/comparison_painter.h"

#include "measurement/result_csv.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmora {
namespace {

// Looks the text up in the translation context "ComparisonPainter".
QString tr(const char* text)
{
    return QCoreApplication::translate("ComparisonPainter", text);
}

const QColor kText(0, 0, 0);
const QColor kFrame(128, 128, 128);
const QColor kGrid(225, 225, 225);
const QColor kZero(150, 150, 150);
const QColor kFitLine(90, 90, 90);

constexpr double kLineWidth = 1.5;
// Markers per line: enough to tell the runs apart, few enough to stay out of the way.
constexpr int kMarkersPerLine = 10;

std::size_t indexOf(ComparisonGraph graph)
{
    // Only overlay graphs are passed here; Summary's value 4 lies past the four overlays.
    return static_cast<std::size_t>(graph);
}

bool usable(const ComparisonAxis& axis)
{
    // Requires both ends to be finite and the maximum above the minimum. PlotMap divides by the
    // span, so it is built only for usable axes.
    return std::isfinite(axis.minimum) && std::isfinite(axis.maximum) &&
           axis.maximum > axis.minimum;
}

// Where the axes' values land in the plot, Y growing upwards.
class PlotMap
{
public:
    // Example: a plot with left edge 50 and width 200 on an x axis from 0 to 10 maps 5 to 150. The
    // map keeps references to the axes, which must outlive it.
    PlotMap(const QRectF& plot, const ComparisonAxis& x, const ComparisonAxis& y)
        : plot_(plot), x_(x), y_(y),
          xScale_(plot.width() / (x.maximum - x.minimum)),
          yScale_(plot.height() / (y.maximum - y.minimum))
    {
    }
    double x(double value) const { return plot_.left() + (value - x_.minimum) * xScale_; }
    // Y is measured up from the bottom edge because screen Y grows downwards.
    double y(double value) const { return plot_.bottom() - (value - y_.minimum) * yScale_; }
    QPointF operator()(QPointF value) const { return {x(value.x()), y(value.y())}; }

private:
    QRectF plot_;
    const ComparisonAxis& x_;
    const ComparisonAxis& y_;
    double xScale_;
    double yScale_;
};

struct Tick
{
    double value = 0;
    QString label;
};

std::vector<Tick> ticks(const ComparisonAxis& axis)
{
    // An unusable axis or a zero step gives no ticks.
    const double step = comparisonTickStep(axis);
    if (!usable(axis) || !(step > 0))
        return {};
    // Decimals enough for the step: 0.25 needs two, 2.5 one, 25 none.
    const int exponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / std::pow(10.0, exponent);
    const int decimals = std::max(0, -exponent + (std::abs(mantissa - 2.5) < 1e-6 ? 1 : 0));
    std::vector<Tick> result;
    // A slack of a millionth of a step keeps the end ticks when rounding leaves an end a hair off
    // a multiple, e.g. 12.4999999 for 12.5.
    const double slack = step * 1e-6;
    // Starts at the first multiple of the step not below the minimum, and stops at 100 ticks at
    // most.
    for (double value = std::ceil((axis.minimum - slack) / step) * step;
         value <= axis.maximum + slack && result.size() < 100; value += step) {
        // Values within the slack of zero are written as 0 rather than as a tiny negative.
        const double shown = std::abs(value) < slack ? 0.0 : value;
        result.push_back({shown, QString::number(shown, 'f', decimals)});
    }
    return result;
}

double fontPixels(const QRectF& area)
{
    // Example: an area 270 units high gives 15, 180 gives 10, and 100 gives 5 after flooring,
    // which is raised to 8.
    return std::clamp(std::floor(area.height() / 18), 8.0, 15.0);
}

bool isVector(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    // PDF and QPicture output count as vector output, which has no device pixels to thin lines to.
    return engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::Picture);
}

// One device pixel in the painter's units; on paper a page unit, as finer detail adds to the
// file but nothing one can see under a line that wide.
double pixelSize(const QPainter& painter)
{
    if (isVector(painter))
        return 1;
    // The square root of the transform's determinant is its linear scale, so a 2× device transform
    // makes one pixel 0.5 units.
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return scale > 0 ? 1 / scale : 1;
}

QPen runPen(const RunStyle& style, double width)
{
    QPen pen(style.colour, width, style.line, Qt::FlatCap, Qt::BevelJoin);
    // Custom dash lengths apply only with Qt::CustomDashLine; the other styles use Qt's own
    // patterns.
    if (style.line == Qt::CustomDashLine)
        pen.setDashPattern(style.dashes);
    return pen;
}

void drawMarker(QPainter& painter, QPointF at, double radius, const RunStyle& style)
{
    const double r = radius;
    // Shapes are filled in the run colour with a thin outline. Cross and Plus replace the pen with
    // a stroke 1.8 wide, since they are made of lines only.
    painter.setPen(QPen(style.colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(style.colour);
    switch (style.marker) {
    case MarkerShape::Circle:
        painter.drawEllipse(at, r, r);
        break;
    case MarkerShape::Square:
        painter.drawRect(QRectF(at.x() - 0.85 * r, at.y() - 0.85 * r, 1.7 * r, 1.7 * r));
        break;
    case MarkerShape::TriangleUp:
        painter.drawPolygon(QPolygonF{at + QPointF(0, -1.15 * r), at + QPointF(r, 0.75 * r),
                                      at + QPointF(-r, 0.75 * r)});
        break;
    case MarkerShape::TriangleDown:
        painter.drawPolygon(QPolygonF{at + QPointF(0, 1.15 * r), at + QPointF(r, -0.75 * r),
                                      at + QPointF(-r, -0.75 * r)});
        break;
    case MarkerShape::Diamond:
        painter.drawPolygon(QPolygonF{at + QPointF(0, -1.2 * r), at + QPointF(r, 0),
                                      at + QPointF(0, 1.2 * r), at + QPointF(-r, 0)});
        break;
    case MarkerShape::Cross:
        painter.setPen(QPen(style.colour, 1.8, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
        break;
    case MarkerShape::Plus:
        painter.setPen(QPen(style.colour, 1.8, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(at + QPointF(-1.2 * r, 0), at + QPointF(1.2 * r, 0));
        painter.drawLine(at + QPointF(0, -1.2 * r), at + QPointF(0, 1.2 * r));
        break;
    case MarkerShape::Star: {
        QPolygonF star;
        // Ten vertices alternate between 1.3 r and 0.55 r, 36° apart, starting straight up, which
        // draws a five-pointed star.
        for (int i = 0; i < 10; ++i) {
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double length = i % 2 == 0 ? 1.3 * r : 0.55 * r;
            star << at + QPointF(length * std::cos(angle), length * std::sin(angle));
        }
        painter.drawPolygon(star);
        break;
    }
    }
}

double markerRadius(double font)
{
    // Markers scale with the graph's font: 0.3 of the font size, so 3 units at font 10.
    return font * 0.3;
}

// The polylines of a run's line on the plot, the gaps left open. A long run has many points to a
// pixel: of those that share a pixel column, a time line keeps the first, the lowest, the highest
// and the last, which draws the very same band; a characteristic keeps a point only where it
// leaves the pixel of the one before.
std::vector<QPolygonF> plotPolylines(const std::vector<QPointF>& points, const PlotMap& map,
                                     double pixel, bool timeLine)
{
    // Starts with one empty polyline. Gaps open new ones, and a trailing empty one is dropped, so
    // the result may be empty.
    std::vector<QPolygonF> lines(1);
    // Gives the pixel index of a coordinate; used for x in both modes and also for y in
    // characteristic mode.
    auto column = [pixel](double x) { return static_cast<long long>(std::floor(x / pixel)); };

    // The points of the column being gathered (time lines).
    struct Gathered
    {
        long long column = 0;
        QPointF first, lowest, highest, last;
        int lowestIndex = 0, highestIndex = 0, count = 0;
    } gathered;
    // Writes the gathered column as first point, the two extremes in the order they occurred, then
    // last point. add skips a point equal to the one before, so a one-point column adds one
    // vertex.
    auto flush = [&]() {
        if (gathered.count == 0)
            return;
        QPolygonF& line = lines.back();
        auto add = [&line](QPointF p) {
            if (line.isEmpty() || line.back() != p)
                line << p;
        };
        add(gathered.first);
        // Example in screen Y: first 100, then 80, then 120, last 110. The highest point (80) came
        // before the lowest (120), so the column gives 100, 80, 120, 110.
        if (gathered.lowestIndex <= gathered.highestIndex) {
            add(gathered.lowest);
            add(gathered.highest);
        } else {
            add(gathered.highest);
            add(gathered.lowest);
        }
        add(gathered.last);
        gathered.count = 0;
    };
    // Consecutive gaps do not stack empty polylines, because a new polyline is started only after
    // a non-empty one.
    auto breakLine = [&]() {
        flush();
        if (!lines.back().isEmpty())
            lines.emplace_back();
    };

    // Counts every input point, gaps included; the indices only order the points within a column.
    int index = 0;
    for (const QPointF& value : points) {
        ++index;
        if (isGap(value) || !std::isfinite(value.y())) {
            breakLine();
            continue;
        }
        const QPointF p = map(value);
        if (!timeLine) {
            QPolygonF& line = lines.back();
            // A characteristic point is kept when its pixel column or row differs from the last
            // kept point, not from the previous input point.
            if (line.isEmpty() || column(p.x()) != column(line.back().x()) ||
                column(p.y()) != column(line.back().y()))
                line << p;
            continue;
        }
        const long long at = column(p.x());
        // A new pixel column closes the one being gathered.
        if (gathered.count > 0 && at != gathered.column)
            flush();
        if (gathered.count == 0) {
            // count is set to 0 here and raised to 1 a few lines below, together with the other
            // first-point updates.
            gathered = {at, p, p, p, p, index, index, 0};
        } else {
            // Screen Y grows downwards: the lowest value is the largest Y.
            if (p.y() > gathered.lowest.y()) {
                gathered.lowest = p;
                gathered.lowestIndex = index;
            }
            if (p.y() < gathered.highest.y()) {
                gathered.highest = p;
                gathered.highestIndex = index;
            }
        }
        gathered.last = p;
        ++gathered.count;
    }
    flush();
    if (lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

// The line of a run. A hairline is one device pixel wide, for graphs so dense that a wider line
// would take many times longer to draw and show nothing more (the runs' jitter makes a band
// anyway); its dashes are drawn longer, to stay dashes at that width.
void drawRunLine(QPainter& painter, const ComparedLine& line,
                 const std::vector<QPolygonF>& polylines, const PlotMap& map, bool hairline,
                 double font)
{
    const RunStyle style = comparisonStyle(line.run);
    QPen pen = runPen(style, kLineWidth);
    if (hairline) {
        // Width 0 makes Qt draw a cosmetic line one device pixel wide, whatever the transform.
        pen.setWidth(0);
        if (style.line != Qt::SolidLine) {
            QList<qreal> dashes = pen.dashPattern();
            for (qreal& dash : dashes)
                dash *= 2;
            pen.setDashPattern(dashes);
        }
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& polyline : polylines) {
        // A polyline of one point, left between two gaps, is drawn as a dot so that the lone value
        // still shows.
        if (polyline.size() > 1)
            painter.drawPolyline(polyline);
        else
            painter.drawPoint(polyline.front());
    }

    // A few markers at even spaces along the run, each run's a little further on than the one
    // before, so that runs lying on each other still show both.
    std::size_t values = 0;
    // Markers follow the unthinned points, so their places do not depend on the pixel size.
    for (const QPointF& p : line.points)
        values += isGap(p) || !std::isfinite(p.y()) ? 0 : 1;
    if (values == 0)
        return;
    const double spacing = static_cast<double>(values) / kMarkersPerLine;
    // Example: 1000 values give a spacing of 100. Run 0's first marker falls on value 0 and run
    // 3's at 37.5, that is the 38th value; markers then follow every 100 values, about ten per
    // line.
    double next = spacing * (0.5 + static_cast<double>(line.run % kMostComparedRuns) /
                                       static_cast<double>(kMostComparedRuns)) -
                  spacing / 2;
    std::size_t seen = 0;
    const double radius = markerRadius(font);
    for (const QPointF& value : line.points) {
        if (isGap(value) || !std::isfinite(value.y()))
            continue;
        if (static_cast<double>(seen) >= next) {
            drawMarker(painter, map(value), radius, style);
            next += spacing;
        }
        ++seen;
    }
}

struct Frame
{
    QRectF plot;
    double font = 10;
};

// The axes of a graph: white ground, grid and tick labels, the captions and the frame. Returns
// the plot inside.
Frame drawAxes(QPainter& painter, const QRectF& outer, const ComparisonAxis& x,
               const ComparisonAxis& y, const QStringList& categories = {})
{
    Frame frame;
    // The font size follows the outer height, so every measure below scales with the cell.
    frame.font = fontPixels(outer);
    const double f = frame.font;
    painter.fillRect(outer, Qt::white);
    const QRectF area = outer.adjusted(f * 0.4, f * 0.2, -f * 0.2, -f * 0.2);
    const QFont font = pageFont(f);
    painter.setFont(font);
    const QFontMetricsF metrics(font);

    const std::vector<Tick> yTicks = ticks(y);
    double labelWidth = 0;
    for (const Tick& tick : yTicks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tick.label));
    // The plot leaves room for the widest Y label plus 0.9 f on the left, 2 f at the top for the Y
    // caption, 1.4 f on the right, and 3.1 f at the bottom for the X labels and caption. It never
    // shrinks below 1 unit.
    const QRectF plot(area.left() + labelWidth + f * 0.9, area.top() + f * 2.0,
                      std::max(1.0, area.width() - labelWidth - f * 0.9 - f * 1.4),
                      std::max(1.0, area.height() - f * 2.0 - f * 3.1));
    frame.plot = plot;
    // Unusable axes get an empty frame only, yet the returned plot is still set, so callers check
    // usable themselves.
    if (!usable(x) || !usable(y)) {
        painter.setPen(QPen(kFrame, 0.8));
        painter.drawRect(plot);
        return frame;
    }
    const PlotMap map(plot, x, y);

    // Grid and Y labels.
    for (const Tick& tick : yTicks) {
        const double at = map.y(tick.value);
        // The zero line is darker only when the axis goes below zero; with a minimum of 0 it lies
        // on the frame.
        painter.setPen(QPen(tick.value == 0 && y.minimum < 0 ? kZero : kGrid, 0.8));
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
        painter.setPen(kText);
        painter.drawText(QRectF(area.left(), at - f, labelWidth + f * 0.5, 2 * f),
                         Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
    // X labels: the categories' names under them, or tidy numbers.
    const double labelTop = plot.bottom() + f * 0.3;
    if (!categories.isEmpty()) {
        // Each category owns an equal slot centred on its integer position, matching the −0.5 to
        // n−0.5 axis; names are elided to fit their slot.
        const double width = plot.width() / static_cast<double>(categories.size());
        for (qsizetype i = 0; i < categories.size(); ++i) {
            const double at = map.x(static_cast<double>(i));
            painter.setPen(kText);
            painter.drawText(QRectF(at - width / 2, labelTop, width, f * 1.4), Qt::AlignCenter,
                             metrics.elidedText(categories[i], Qt::ElideRight, width - f * 0.3));
        }
    } else {
        // Number axes get vertical grid lines; category axes get none.
        for (const Tick& tick : ticks(x)) {
            const double at = map.x(tick.value);
            painter.setPen(QPen(tick.value == 0 && x.minimum < 0 ? kZero : kGrid, 0.8));
            painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
            painter.setPen(kText);
            painter.drawText(QRectF(at - f * 4, labelTop, f * 8, f * 1.4), Qt::AlignCenter,
                             tick.label);
        }
    }
    painter.setPen(kText);
    // The Y caption sits above the plot at the top left; the X caption is centred under the tick
    // labels.
    painter.drawText(QRectF(area.left(), area.top(), area.width(), f * 1.7),
                     Qt::AlignLeft | Qt::AlignVCenter, y.caption);
    painter.drawText(QRectF(plot.left(), labelTop + f * 1.4, plot.width(), f * 1.5),
                     Qt::AlignCenter, x.caption);
    painter.setPen(QPen(kFrame, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    return frame;
}

void drawFit(QPainter& painter, const Comparison& comparison, const OverlayPlot& graph,
             const Frame& frame)
{
    if (!comparison.fit)
        return;
    const PlotMap map(frame.plot, graph.x, graph.y);
    const IvFit& fit = *comparison.fit;
    auto volts = [&](double current) {
        // Current on the axis is in amperesPerCurrentUnit, so it is converted to amperes before r
        // applies. Example: E = 11 V and r = 10 Ω on an mA axis give 11 − 10·0.5 = 6 V at 500 mA.
        return fit.emf - fit.internalResistance * current * comparison.amperesPerCurrentUnit;
    };
    painter.setPen(QPen(kFitLine, 1.2));
    // Drawn across the whole x range; the caller's clip to the plot cuts it where it leaves the y
    // range.
    painter.drawLine(map(QPointF(graph.x.minimum, volts(graph.x.minimum))),
                     map(QPointF(graph.x.maximum, volts(graph.x.maximum))));
    if (!comparison.fitTexts)
        return;
    // The texts in the upper right, above a line that falls, on a white ground.
    const FitTexts& texts = *comparison.fitTexts;
    const QStringList lines{texts.emf, texts.internalResistance, texts.rSquared};
    const double f = frame.font;
    // Measures with the painter's current font, which drawAxes set for this graph.
    const QFontMetricsF metrics(painter.font());
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // The box is the widest line plus 0.8 f wide and ends 0.4 f inside the plot's right edge; it
    // holds three rows of 1.4 f.
    const QRectF box(frame.plot.right() - width - f * 1.2, frame.plot.top() + f * 0.4,
                     width + f * 0.8, f * 1.4 * 3 + f * 0.4);
    painter.setPen(QPen(kFrame, 0.6));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    painter.setPen(kText);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(box.left() + f * 0.4, box.top() + f * 0.2 + f * 1.4 * static_cast<double>(i),
                                width, f * 1.4),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
}

void paintOverlay(QPainter& painter, const QRectF& area, const Comparison& comparison,
                  ComparisonGraph graph)
{
    const OverlayPlot& plot = comparison.overlays[indexOf(graph)];
    // The axes are drawn even when unusable, so an empty graph still shows its frame.
    const Frame frame = drawAxes(painter, area, plot.x, plot.y);
    // Nothing more is drawn on an unusable axis, as PlotMap would divide by a zero span.
    if (!usable(plot.x) || !usable(plot.y))
        return;
    const PlotMap map(frame.plot, plot.x, plot.y);
    const double pixel = pixelSize(painter);
    // Only the voltage-over-current characteristic is thinned by pixel in both directions; the
    // three time graphs keep each column's extremes.
    const bool timeLine = graph != ComparisonGraph::VoltageOverCurrent;
    std::vector<std::vector<QPolygonF>> polylines;
    polylines.reserve(plot.lines.size());
    std::size_t vertices = 0;
    for (const ComparedLine& line : plot.lines) {
        polylines.push_back(plotPolylines(line.points, map, pixel, timeLine));
        for (const QPolygonF& polyline : polylines.back())
            vertices += static_cast<std::size_t>(polyline.size());
    }
    // More corners than a few per pixel of the plot's width: hairlines (a screen or a picture;
    // a PDF page keeps its lines, the reader's viewer draws them).
    const bool hairline =
        !isVector(painter) && static_cast<double>(vertices) > 2 * frame.plot.width() / pixel;
    // Example: a plot 400 pixels wide switches to hairlines above 800 vertices after thinning. The
    // clip is widened by 4 units so that markers on the frame are not cut, and is intersected with
    // the caller's clip.
    painter.setClipRect(frame.plot.adjusted(-4, -4, 4, 4), Qt::IntersectClip);
    for (std::size_t i = 0; i < plot.lines.size(); ++i)
        drawRunLine(painter, plot.lines[i], polylines[i], map, hairline, frame.font);
    if (graph == ComparisonGraph::VoltageOverCurrent) {
        // ReplaceClip narrows the clip to the plot itself, so the fitted line stops at the frame;
        // the restore in paintComparisonGraph undoes it.
        painter.setClipRect(frame.plot, Qt::ReplaceClip);
        drawFit(painter, comparison, plot, frame);
    }
}

void paintSummary(QPainter& painter, const QRectF& area, const Comparison& comparison)
{
    const SummaryPlot& plot = comparison.summary;
    const Frame frame = drawAxes(painter, area, plot.x, plot.y,
                                 plot.numeric ? QStringList{} : plot.categories);
    if (!usable(plot.x) || !usable(plot.y))
        return;
    const PlotMap map(frame.plot, plot.x, plot.y);
    // Summary markers are 1.4 times the size of the run graphs' markers.
    const double radius = markerRadius(frame.font) * 1.4;

    // Runs of one category stand side by side, rather than on top of each other.
    std::vector<double> offsets(plot.points.size(), 0.0);
    if (!plot.numeric) {
        // For each point, counts the points of its category and those before it. Example: three
        // points in one category give spread min(0.2, 0.15) = 0.15 and offsets −0.15, 0, 0.15;
        // five points give spread 0.12 and offsets from −0.24 to 0.24.
        for (std::size_t i = 0; i < plot.points.size(); ++i) {
            std::size_t before = 0;
            std::size_t all = 0;
            for (std::size_t j = 0; j < plot.points.size(); ++j) {
                if (plot.points[j].x != plot.points[i].x)
                    continue;
                before += j < i ? 1 : 0;
                ++all;
            }
            const double spread = std::min(0.6 / static_cast<double>(all), 0.15);
            offsets[i] = (static_cast<double>(before) - (static_cast<double>(all) - 1) / 2) * spread;
        }
    }
    // Stems start at zero, or at the nearer axis end when zero lies outside the y range.
    const double base = map.y(std::clamp(0.0, plot.y.minimum, plot.y.maximum));
    // save and restore limit the widened clip to the points, so the largest value's label is
    // clipped only by the graph area.
    painter.save();
    painter.setClipRect(frame.plot.adjusted(-radius * 3, -radius * 3, radius * 3, radius * 3),
                        Qt::IntersectClip);
    // places keeps one entry for every point, skipped ones included, so the largest index still
    // matches.
    std::vector<QPointF> places(plot.points.size());
    for (std::size_t i = 0; i < plot.points.size(); ++i) {
        const SummaryPoint& point = plot.points[i];
        const RunStyle style = comparisonStyle(point.run);
        const QPointF at = map(QPointF(point.x + offsets[i], point.value));
        places[i] = at;
        // A non-finite value gets no stem and no marker.
        if (!std::isfinite(at.y()))
            continue;
        // A stem from zero, so that the values read as heights.
        painter.setPen(QPen(style.colour, 2.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(at.x(), base), at);
        drawMarker(painter, at, radius, style);
    }
    painter.restore();

    // Checks that the index is in range and that the point was placed at a finite position before
    // marking it.
    if (plot.largest && *plot.largest < places.size() && std::isfinite(places[*plot.largest].y())) {
        const QPointF at = places[*plot.largest];
        painter.setPen(QPen(kText, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, radius * 2.2, radius * 2.2);
        painter.setFont(pageFont(frame.font, true));
        const QFontMetricsF metrics(painter.font());
        const double width = metrics.horizontalAdvance(plot.largestText) + frame.font;
        const double height = frame.font * 1.4;
        const double ring = radius * 2.2;
        // Above the ring; where the ring touches the top, beside it (right, or left when the
        // plot ends there), so that the text never crosses the stem.
        double top = at.y() - ring - height;
        // The label is centred on the point and kept within the plot's width; a text wider than
        // the plot starts at the left edge.
        double left = std::clamp(at.x() - width / 2, frame.plot.left(),
                                 std::max(frame.plot.left(), frame.plot.right() - width));
        if (top < frame.plot.top()) {
            // Beside the ring, at mid height of the point, but never above the plot's top.
            top = std::max(frame.plot.top(), at.y() - height / 2);
            left = at.x() + ring + width <= frame.plot.right() ? at.x() + ring
                                                               : at.x() - ring - width;
        }
        const QRectF label(left, top, width, height);
        painter.fillRect(label, QColor(255, 255, 255, 220));
        painter.drawText(label, Qt::AlignCenter, plot.largestText);
    }
}

QString startText(const QDateTime& startedAt)
{
    // Full date and time for the table and the CSV file; an invalid start gives an empty field.
    return startedAt.isValid() ? startedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                               : QString();
}

// A line and a marker in the run's style, as the legend and the table show it.
void drawSample(QPainter& painter, const QRectF& box, std::size_t position, double font)
{
    const RunStyle style = comparisonStyle(position);
    const double middle = box.center().y();
    painter.setPen(runPen(style, kLineWidth));
    painter.drawLine(QPointF(box.left(), middle), QPointF(box.right(), middle));
    // The marker sits at the box centre, on the middle of the line.
    drawMarker(painter, box.center(), markerRadius(font), style);
}

// The table of runs on the page: what the CSV file holds, with each run's line and marker.
void drawTable(QPainter& painter, const QRectF& area, const Comparison& comparison)
{
    const QStringList headers{tr("条件"),         tr("開始時刻"),     tr("測定時間 [s]"),
                              tr("平均電力 [W]"), tr("最大電力 [W]"), tr("電力量 [J]")};
    // Seven widths: the first column holds the style sample and has no header, and the six texts
    // use the rest, so headers and fields start at column 1.
    const double widths[] = {44, 236, 170, 120, 130, 130, 130};
    const double rowHeight = 15;
    const double font = 11;
    double x = area.left();
    std::vector<QRectF> columns;
    for (const double width : widths) {
        columns.emplace_back(x, 0, width, rowHeight);
        x += width;
    }
    // Cells are placed by row from the area top, 15 units per row with the header as row 0, and
    // inset 4 units on each side.
    auto cell = [&](std::size_t column, int row) {
        QRectF r = columns[column];
        r.moveTop(area.top() + row * rowHeight);
        return r.adjusted(4, 0, -4, 0);
    };
    painter.setPen(kText);
    painter.setFont(pageFont(font, true));
    // Condition and start time are left-aligned; the numbers are right-aligned.
    for (qsizetype i = 0; i < headers.size(); ++i)
        painter.drawText(cell(static_cast<std::size_t>(i) + 1, 0),
                         (i < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, headers[i]);
    painter.setPen(QPen(kText, 0.8));
    painter.drawLine(QPointF(area.left(), area.top() + rowHeight),
                     QPointF(area.right(), area.top() + rowHeight));

    const QFont plain = pageFont(font);
    const QFontMetricsF metrics(plain);
    for (std::size_t i = 0; i < comparison.runs.size(); ++i) {
        const KeptRunSummary& run = comparison.runs[i];
        const int row = static_cast<int>(i) + 1;
        // Row i's sample uses style i, the same position that the graphs and the legend use.
        drawSample(painter, cell(0, row), i, font);
        painter.setFont(plain);
        painter.setPen(kText);
        const QString texts[] = {run.condition,  startText(run.startedAt), run.timeText,
                                 run.meanPowerText, run.peakPowerText,    run.energyText};
        for (std::size_t c = 0; c < std::size(texts); ++c) {
            const QRectF r = cell(c + 1, row);
            painter.drawText(r, (c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             metrics.elidedText(texts[c], Qt::ElideRight, r.width()));
        }
        painter.setPen(QPen(kGrid, 0.6));
        painter.drawLine(QPointF(area.left(), area.top() + (row + 1) * rowHeight),
                         QPointF(area.right(), area.top() + (row + 1) * rowHeight));
    }
}

// A CSV field, quoted when a comma, a quote or a line end would break the row.
QString csvField(const QString& text)
{
    // Example: the condition 1.5 V, "new" becomes "1.5 V, ""new""", with its inner quotes doubled.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void paintComparisonGraph(QPainter& painter, const QRectF& area, const Comparison& comparison,
                          ComparisonGraph graph)
{
    // Saves the painter state so that the clip, hints and pens a graph sets do not leak to the
    // caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Intersecting keeps any clip the caller has already set.
    painter.setClipRect(area, Qt::IntersectClip);
    if (graph == ComparisonGraph::Summary)
        paintSummary(painter, area, comparison);
    else
        paintOverlay(painter, area, comparison, graph);
    painter.restore();
}

void paintComparisonLegend(QPainter& painter, const QRectF& area, const Comparison& comparison)
{
    const qsizetype count = comparison.legend.size();
    // With no runs there is no legend, and the function returns before touching the painter state.
    if (count == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(area, Qt::IntersectClip);
    const double font = 12;
    const double sample = font * 3;
    const double rowHeight = font * 1.6;
    painter.setFont(pageFont(font));
    const QFontMetricsF metrics(painter.font());
    double textWidth = 0;
    for (const QString& name : comparison.legend)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(name));
    // Each entry is a sample three fonts wide, a gap, and the widest name plus a margin, but never
    // wider than the area.
    const double entryWidth = std::min(area.width(), sample + font * 0.6 + textWidth + font * 1.5);
    // As many columns as entries fit, at least 1 and at most the count; rows is the count divided
    // by the columns, rounded up.
    const qsizetype columns =
        std::clamp<qsizetype>(static_cast<qsizetype>(area.width() / std::max(1.0, entryWidth)), 1,
                              count);
    const qsizetype rows = (count + columns - 1) / columns;
    for (qsizetype i = 0; i < count; ++i) {
        // Entries fill column by column: 5 names in 2 columns give 3 rows, with entries 0–2 in the
        // first column and 3–4 in the second.
        const double left = area.left() + static_cast<double>(i / rows) * entryWidth;
        const double top = area.top() + static_cast<double>(i % rows) * rowHeight;
        // Entry i uses style i, because the legend and the runs share positions in the Comparison.
        drawSample(painter, QRectF(left + 2, top, sample - 4, rowHeight),
                   static_cast<std::size_t>(i), font);
        const QRectF text(left + sample + font * 0.6, top,
                          entryWidth - sample - font * 0.6 - font * 0.5, rowHeight);
        painter.setPen(kText);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(comparison.legend[i], Qt::ElideRight, text.width()));
    }
    painter.restore();
}

void paintComparisonPage(QPainter& painter, const Comparison& comparison)
{
    constexpr double kMargin = 20;
    constexpr double kTop = 56;
    constexpr double kTableRowHeight = 15;
    // Room for the largest comparison, so that the graphs stand in the same place on every page.
    constexpr double kTableTop =
        kResultPageHeight - kMargin - (kMostComparedRuns + 1) * kTableRowHeight;
    // The page holds two rows of three cells between the header rule and the table, with 8 units
    // between the graphs and the table.
    constexpr double kCellWidth = (kResultPageWidth - 2 * kMargin) / 3;
    constexpr double kCellHeight = (kTableTop - 8 - kTop) / 2;
    constexpr double kTitleHeight = 18;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, kResultPageWidth, kResultPageHeight), Qt::white);
    painter.setPen(kText);
    painter.setFont(pageFont(24, true));
    painter.drawText(QRectF(kMargin, 8, 600, 34), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("測定結果の比較"));
    painter.setPen(QPen(kText, 2));
    painter.drawLine(QPointF(kMargin, 46), QPointF(kResultPageWidth - kMargin, 46));

    // Indices 0–2 fill the top row and 3–5 the bottom row.
    auto cell = [&](int index) {
        return QRectF(kMargin + (index % 3) * kCellWidth, kTop + (index / 3) * kCellHeight,
                      kCellWidth, kCellHeight);
    };
    const ComparisonGraph graphs[] = {ComparisonGraph::VoltageOverTime,
                                      ComparisonGraph::CurrentOverTime,
                                      ComparisonGraph::PowerOverTime,
                                      ComparisonGraph::VoltageOverCurrent,
                                      ComparisonGraph::Summary};
    for (int i = 0; i < 5; ++i) {
        const ComparisonGraph graph = graphs[i];
        // Cells are inset 4 units at the sides and the bottom; the title takes kTitleHeight at the
        // top and the graph takes the rest.
        const QRectF box = cell(i).adjusted(4, 0, -4, -4);
        const QString title = graph == ComparisonGraph::Summary
                                  ? comparison.summary.title
                                  : comparison.overlays[indexOf(graph)].title;
        painter.setPen(kText);
        painter.setFont(pageFont(13, true));
        painter.drawText(QRectF(box.left(), box.top(), box.width(), kTitleHeight),
                         Qt::AlignCenter, title);
        paintComparisonGraph(painter, box.adjusted(0, kTitleHeight, 0, 0), comparison, graph);
    }

    // The sixth cell: the legend, and under it what the fitted line gives.
    const QRectF last = cell(5).adjusted(16, kTitleHeight, -4, -4);
    // Three lines of 20 units plus 8 of space, reserved only when there is a fit.
    const double fitHeight = comparison.fitTexts ? 3 * 20.0 + 8 : 0.0;
    paintComparisonLegend(painter, last.adjusted(0, 0, 0, -fitHeight), comparison);
    if (comparison.fitTexts) {
        painter.setPen(kText);
        painter.setFont(pageFont(14, true));
        const QStringList lines{comparison.fitTexts->emf, comparison.fitTexts->internalResistance,
                                comparison.fitTexts->rSquared};
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QRectF(last.left(), last.bottom() - fitHeight + 8 + 20.0 * static_cast<double>(i),
                                    last.width(), 20),
                             Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }

    drawTable(painter, QRectF(kMargin, kTableTop, kResultPageWidth - 2 * kMargin,
                              kResultPageHeight - kMargin - kTableTop),
              comparison);
    painter.restore();
}

QImage comparisonPictureImage(const Comparison& comparison)
{
    // Hands the page painter to pagePictureImage, so the image shows the same page that
    // saveComparisonPicture paints.
    return pagePictureImage(
        [&comparison](QPainter& painter) { paintComparisonPage(painter, comparison); });
}

QString comparisonFileStem(const QDateTime& now)
{
    // A picture and a table saved with the same now share this stem and differ only in their
    // extension.
    return QStringLiteral("Compare_") + fileNameStamp(now);
}

PictureFilesResult saveComparisonPicture(const QString& folder, const QString& stem,
                                         const Comparison& comparison)
{
    return savePagePicture(folder, stem, tr("測定結果の比較"), [&comparison](QPainter& painter) {
        paintComparisonPage(painter, comparison);
    });
}

QStringList comparisonTableLines(const Comparison& comparison)
{
    const QChar comma(QLatin1Char(','));
    // The same headers as drawTable's, joined by commas.
    QStringList lines{tr("条件") + comma + tr("開始時刻") + comma + tr("測定時間 [s]") + comma +
                      tr("平均電力 [W]") + comma + tr("最大電力 [W]") + comma + tr("電力量 [J]")};
    // One row per run, in the comparison's order; every field passes through csvField.
    for (const KeptRunSummary& run : comparison.runs)
        lines << csvField(run.condition) + comma + csvField(startText(run.startedAt)) + comma +
                     csvField(run.timeText) + comma + csvField(run.meanPowerText) + comma +
                     csvField(run.peakPowerText) + comma + csvField(run.energyText);
    return lines;
}

CsvFileResult saveComparisonTable(const QString& folder, const QDateTime& now,
                                  const Comparison& comparison)
{
    return writeNewCsvFile(folder, comparisonFileStem(now), comparisonTableLines(comparison));
}

SaveRequest comparisonPictureSaveRequest(const Comparison& comparison, const QDateTime& now)
{
    SaveRequest request;
    // The comparison is captured by reference and must outlive the request; now is copied, so the
    // proposed name and the written stem agree.
    request.save = [&comparison, now](const QString& folder) {
        return SaveOutcome{saveComparisonPicture(folder, comparisonFileStem(now), comparison).error};
    };
    request.proposedName = comparisonFileStem(now) + QStringLiteral(".png");
    request.filter = tr("PNG画像 (*.png)");
    return request;
}

SaveRequest comparisonTableSaveRequest(const Comparison& comparison, const QDateTime& now)
{
    SaveRequest request;
    request.save = [&comparison, now](const QString& folder) {
        const CsvFileResult saved = saveComparisonTable(folder, now, comparison);
        // Passes on the error and, as the second field, whether the text part did not fail.
        return SaveOutcome{saved.error, !saved.textFailed};
    };
    request.proposedName = comparisonFileStem(now) + QStringLiteral(".csv");
    request.filter = tr("CSVファイル (*.csv)");
    return request;
}

} // namespace pelmora
