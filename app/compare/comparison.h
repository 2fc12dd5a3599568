// Runs laid side by side: what the comparison window draws of the runs checked in its list, made
// once from the kept runs and then only painted. The four run graphs overlay every run (voltage,
// current and power over time, and voltage over current), each run in its own colour with its own
// dash and marker; the summary graph sets a chosen result against the runs' conditions; the
// voltage–current points of all runs give one fitted line (E and r). The window, its picture and
// its PDF page all paint from this one value, so they never differ.
#pragma once

#include "measurement/iv_fit.h"
#include "measurement/run_library.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace pelmora {

// At most this many runs are laid over each other; more would be lines nobody can tell apart.
inline constexpr std::size_t kMostComparedRuns = 8;

// The comparison's graphs, in the order of the window's tabs.
enum class ComparisonGraph : int {
    VoltageOverTime = 0,
    CurrentOverTime = 1,
    PowerOverTime = 2,
    VoltageOverCurrent = 3,
    Summary = 4,
};
inline constexpr std::array<ComparisonGraph, 4> kOverlayGraphs{
    ComparisonGraph::VoltageOverTime, ComparisonGraph::CurrentOverTime,
    ComparisonGraph::PowerOverTime, ComparisonGraph::VoltageOverCurrent};

// The result the summary graph sets against the condition.
enum class SummaryResult : int { MeanPower = 0, PeakPower = 1, Energy = 2 };

enum class MarkerShape { Circle, Square, TriangleUp, Diamond, TriangleDown, Cross, Plus, Star };

// How the run at a position of the comparison is drawn: a colour of the Okabe–Ito palette, which
// readers with any common colour blindness tell apart, and a dash and a marker as a second cue
// (and for a page printed in black and white).
struct RunStyle
{
    QColor colour;
    Qt::PenStyle line = Qt::SolidLine;
    MarkerShape marker = MarkerShape::Circle;
    // line == Qt::CustomDashLine: dashes and spaces in pen widths, as QPen takes them.
    QList<qreal> dashes;
};
// position < kMostComparedRuns; each position differs from every other in colour, dash and marker.
RunStyle comparisonStyle(std::size_t position);

struct ComparisonAxis
{
    double minimum = 0;
    double maximum = 1;
    QString caption; // 「時間 [s]」, 「電　圧 [V]」, ...
    // The distance between labelled ticks; 0: a fifth of the axis, made tidy.
    double step = 0;
};

// The distance between an axis's labelled ticks: its step, or 1, 2, 2.5 or 5 times a power of
// ten, about a fifth of the axis. The axes compareRuns fits start and end on a multiple of it
// (the time axis excepted, which ends at the longest run's last tick). 0 for an axis without a
// usable range.
double comparisonTickStep(const ComparisonAxis& axis);

// One run's line on an overlay graph: its points in the axes' units, kGap where a tick had no
// value (the line breaks there).
struct ComparedLine
{
    std::size_t run = 0; // position of the run in the comparison
    std::vector<QPointF> points;
};

struct OverlayPlot
{
    QString title; // the tab's name
    ComparisonAxis x;
    ComparisonAxis y;
    // Runs without values for this graph (a run that measured no current, say) have no line.
    std::vector<ComparedLine> lines;
};

// The summary graph: one point per run, at the number its condition carries when every run's
// condition carries one in the same unit, otherwise at its condition's category (categories in
// the order their first run started).
struct SummaryPoint
{
    std::size_t run = 0;
    double x = 0;     // the number, or the category's index from 0
    double value = 0; // the result
};

struct SummaryPlot
{
    SummaryResult result = SummaryResult::MeanPower;
    bool numeric = false;
    QStringList categories; // numeric == false: the x axis's names, in order
    ComparisonAxis x;
    ComparisonAxis y;
    std::vector<SummaryPoint> points;
    std::optional<std::size_t> largest; // index into points of the largest value, marked
    QString largestText;                // its value as shown, with its unit
    QString title;                      // 「平均電力–条件」, ...
};

// What the runs' voltage–current points give, in the lesson's words.
struct FitTexts
{
    QString emf;                // 「起電力 E = 11.0 V」
    QString internalResistance; // 「内部抵抗 r = 10.0 Ω」
    QString rSquared;           // 「R² = 1.000」
};

struct Comparison
{
    // The runs, in the order they were given (the list's order), as the legend names them: the
    // condition, or the start's date and time when a run has none.
    std::vector<KeptRunSummary> runs;
    QStringList legend;
    std::array<OverlayPlot, 4> overlays; // in kOverlayGraphs order
    SummaryPlot summary;
    // The least-squares line through every checked run's voltage–current points, in volts and
    // amperes; nullopt with fewer than kFewestFitCurrents distinct currents.
    std::optional<IvFit> fit;
    std::optional<FitTexts> fitTexts;
    // The current axes' unit in amperes: 1e-3 when they are in mA. The fitted line is drawn in it.
    double amperesPerCurrentUnit = 1;
};

// The comparison of `runs` (at most kMostComparedRuns; those after are left out), with the
// summary graph showing `result`.
Comparison compareRuns(std::span<const KeptRun> runs, SummaryResult result);

} // namespace pelmora
