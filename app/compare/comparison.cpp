/*
 * Builds the Comparison value from kept runs. compareRuns cuts the list to kMostComparedRuns and,
 * for each run, finds which of its two meters measured voltage and which measured current. It
 * settles on one current unit for all runs and turns every sample into points of the four overlay
 * lines, widening a per-quantity Extent as it goes. Those extents become tidy axes through
 * fittedAxis and tidyStep. The runs' voltage–current points are pooled into one fitted line,
 * written to three figures. Last, summaryPlot places each run's chosen result against its
 * condition, by number or by category, reading the legend that was built in the same run order.
 */
#include "compare/comparison.h"

#include "measurement/condition_number.h"
#include "measurement/iv_points.h"
#include "measurement/result_picture.h"
#include "text/number_text.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pelmora {
namespace {

// Looks the text up in the translation context "Comparison", so these captions are translated
// apart from those of other files.
QString tr(const char* text)
{
    return QCoreApplication::translate("Comparison", text);
}

// Smallest and largest of the finite values seen.
struct Extent
{
    // Starts inverted, with smallest at +∞ and largest at −∞, so the first finite value sets both
    // ends. Non-finite values never widen it, so a quantity whose samples are all NaN leaves its
    // axis at the default.
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();

    void add(double value)
    {
        if (!std::isfinite(value))
            return;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    // Also true when add has seen only NaN or infinities.
    bool empty() const { return smallest > largest; }
};

// 1, 2, 2.5 or 5 times a power of ten, the least of them not below `raw`.
double tidyStep(double raw)
{
    // Zero, negative, NaN and infinite widths give 0, which fittedAxis and comparisonTickStep
    // treat as having no usable step.
    if (!(raw > 0) || !std::isfinite(raw))
        return 0;
    // Splits raw into a mantissa in [1, 10) and its power of ten. For example, 0.37 gives power
    // 0.1 and mantissa 3.7, so the step is 0.5; 2.3 gives 2.5; 7 exceeds all four and yields 10.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / power;
    // A little slack, so that a step computed as 2.0000000001 stays 2.
    constexpr double kSlack = 1 + 1e-9;
    for (const double tidy : {1.0, 2.0, 2.5, 5.0})
        if (mantissa <= tidy * kSlack)
            return tidy * power;
    return 10 * power;
}

// An axis from 0 (or below, for negative values) to a little above the largest value, ending
// on tidy numbers. Nothing to fit, or nothing but zeros, gives 0 to 1.
ComparisonAxis fittedAxis(const Extent& extent, const QString& caption)
{
    ComparisonAxis axis{0, 1, caption, 0};
    if (extent.empty())
        return axis;
    // Zero always lies inside the axis, so graphs of positive values start at 0 and mixed values
    // show their zero line.
    const double low = std::min(0.0, extent.smallest);
    const double high = std::max(0.0, extent.largest);
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span))
        return axis;
    // Headroom, so that the largest value is not drawn on the frame.
    const double headroom = span / 20;
    // Only an end that holds values gets headroom; an end sitting at zero stays at zero.
    const double paddedLow = low < 0 ? low - headroom : 0.0;
    const double paddedHigh = high > 0 ? high + headroom : 0.0;
    // Example: values 0 to 11 give span 11 and headroom 0.55, padded 0 to 11.55, step
    // tidyStep(2.31) = 2.5, axis 0 to 12.5. Values −3 to 6 are padded to −3.45 and 6.45, giving
    // step tidyStep(1.98) = 2 and axis −4 to 8.
    const double step = tidyStep((paddedHigh - paddedLow) / 5);
    if (step == 0)
        return axis;
    // Rounding outward to multiples of the step makes both ends land on labelled ticks.
    axis.minimum = std::floor(paddedLow / step) * step;
    axis.maximum = std::ceil(paddedHigh / step) * step;
    axis.step = step;
    // -0 would be labelled "-0".
    if (axis.minimum == 0)
        axis.minimum = 0;
    return axis;
}

QString unitCaption(const QString& name, const QString& unit)
{
    return name + QStringLiteral(" [") + unit + QLatin1Char(']');
}

// The unit of a current meter's scale, as its caption names it.
QString currentUnit(double amperesPerUnit)
{
    // Only the exact factors 1e-3 and 1e-6 get a prefix. Any other factor, 1 included, is labelled
    // A, so a caller that has converted to amperes must pass 1.
    if (amperesPerUnit == 1e-3)
        return QStringLiteral("mA");
    if (amperesPerUnit == 1e-6)
        return QStringLiteral("\u03BCA");
    return QStringLiteral("A");
}

// Which meter of a run measured what, by its captions.
struct RunMeters
{
    std::optional<int> voltage; // meter 0 or 1
    std::optional<int> current;
    double voltsPerUnit = 1;
    double amperesPerUnit = 1;
};

RunMeters runMeters(const RunCaptions& captions)
{
    // Checks meter 0 and then meter 1, and the first caption of each quantity wins, so a second
    // voltage meter is ignored. A caption that meterScale does not recognise leaves that meter
    // unused, and both unit factors stay 1 until a meter is found.
    RunMeters meters;
    for (int meter = 0; meter < 2; ++meter) {
        const std::optional<MeterScale> scale = meterScale(captions[static_cast<std::size_t>(meter)]);
        if (!scale)
            continue;
        if (scale->quantity == MeterQuantity::Voltage && !meters.voltage) {
            meters.voltage = meter;
            meters.voltsPerUnit = scale->toBaseUnit;
        } else if (scale->quantity == MeterQuantity::Current && !meters.current) {
            meters.current = meter;
            meters.amperesPerUnit = scale->toBaseUnit;
        }
    }
    return meters;
}

std::optional<double> meterValue(const RunSample& sample, int meter)
{
    // Meter 0 reads meter1 and any other index reads meter2. A stored NaN or infinity counts as no
    // value, so it becomes a gap rather than a spike.
    const std::optional<double>& value = meter == 0 ? sample.values.meter1 : sample.values.meter2;
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

QPointF pointOrGap(std::optional<double> x, std::optional<double> y)
{
    // A missing coordinate on either axis yields kGap, which the painter reads as a break in the
    // line.
    return x && y ? QPointF(*x, *y) : kGap;
}

// Three significant figures, trailing zeros kept: 11.0, 0.512, 1230.
QString threeFigures(double value)
{
    // Infinities and NaN are written as Qt spells them; zero has no logarithm, so it is written
    // directly.
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0.00");
    const double magnitude = std::abs(value);
    // Below 1e-4 or from 1e6 upwards, scientific notation with two decimals still keeps three
    // figures, e.g. 2.50e-05.
    if (magnitude < 1e-4 || magnitude >= 1e6)
        return QString::number(value, 'e', 2);
    // Example: 0.51234 has exponent −1, so it is rounded to multiples of 0.001 and written with 3
    // decimals as 0.512. 1234 has exponent 3, rounds to 1230 and gets no decimals.
    int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    double scale = std::pow(10.0, exponent - 2);
    double rounded = std::round(value / scale) * scale;
    // 9.996 rounds up into the next decade: 10.0, not 10.00.
    if (std::abs(rounded) >= std::pow(10.0, exponent + 1)) {
        ++exponent;
        scale *= 10;
        rounded = std::round(value / scale) * scale;
    }
    // Decimals shrink as the exponent grows: 2 for ones, 1 for tens, none from hundreds upwards.
    return QString::number(rounded, 'f', std::max(0, 2 - exponent));
}

QString startText(const QDateTime& startedAt)
{
    // Month, day, hour and minute without leading zeros; a run without a valid start gets a fixed
    // translated label instead.
    return startedAt.isValid() ? startedAt.toString(QStringLiteral("M/d H:mm")) : tr("条件なし");
}

QString legendText(const KeptRunSummary& run)
{
    // Blanks around the condition do not count, so a condition made only of spaces falls back to
    // the start time.
    const QString condition = run.condition.trimmed();
    return condition.isEmpty() ? startText(run.startedAt) : condition;
}

// The runs' positions, oldest start first; runs without a start after the others.
std::vector<std::size_t> byStart(const std::vector<KeptRunSummary>& runs)
{
    // Sorts positions rather than runs, so that callers can index both runs and legend with the
    // result.
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The sort is stable, so runs with equal starts, and all runs without a start, keep their
    // given order. Valid starts come before invalid ones and are otherwise ordered by time.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const QDateTime& first = runs[a].startedAt;
        const QDateTime& second = runs[b].startedAt;
        if (first.isValid() != second.isValid())
            return first.isValid();
        return first.isValid() && first < second;
    });
    return order;
}

struct ResultOfRun
{
    QString name;    // 「平均電力」
    QString unit;    // 「W」
    float value = 0; // the run's figure
    QString text;    // as the run shows it
};

ResultOfRun resultOf(const KeptRunSummary& run, SummaryResult result)
{
    // MeanPower, and any value not listed, falls through to mean power.
    switch (result) {
    case SummaryResult::PeakPower:
        return {tr("最大電力"), QStringLiteral("W"), run.peakPower, run.peakPowerText};
    case SummaryResult::Energy:
        return {tr("電力量"), QStringLiteral("J"), run.energy, run.energyText};
    case SummaryResult::MeanPower:
        break;
    }
    return {tr("平均電力"), QStringLiteral("W"), run.meanPower, run.meanPowerText};
}

SummaryPlot summaryPlot(const std::vector<KeptRunSummary>& runs, const QStringList& legend,
                        SummaryResult result)
{
    SummaryPlot plot;
    plot.result = result;
    // Called on an empty summary only to get the result's name and unit, which do not depend on
    // the run.
    const ResultOfRun named = resultOf(KeptRunSummary{}, result);
    const QString condition = tr("条件");
    plot.title = named.name + QChar(0x2013) + condition;

    // Numbers when every condition carries one, all in the same unit.
    std::vector<ConditionNumber> numbers;
    // Stops at the first run whose condition has no number, or whose unit differs from the first
    // run's, so numbers holds a prefix of the runs.
    for (const KeptRunSummary& run : runs) {
        const std::optional<ConditionNumber> number = conditionNumber(run.condition);
        if (!number || (!numbers.empty() && number->unit != numbers.front().unit))
            break;
        numbers.push_back(*number);
    }
    // The plot is numeric only when every run gave a number; with no runs at all it is
    // categorical.
    plot.numeric = !runs.empty() && numbers.size() == runs.size();

    Extent xs;
    Extent ys;
    if (plot.numeric) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const double value = resultOf(runs[i], result).value;
            // Point i belongs to run i, so plot.points and runs share indices.
            plot.points.push_back({i, numbers[i].value, value});
            xs.add(numbers[i].value);
            ys.add(value);
        }
        const QString& unit = numbers.front().unit;
        // An empty unit leaves the caption without brackets.
        plot.x = fittedAxis(xs, unit.isEmpty() ? condition : unitCaption(condition, unit));
    } else {
        // One category per condition, in the order their first runs started.
        std::vector<double> categoryOf(runs.size());
        // Reads legend by run position, so legend must be at least as long as runs. Example:
        // legend B, A, B with run 1 started first gives order 1, 0, 2, so A gets index 0 and B
        // index 1, and categoryOf becomes 1, 0, 1. Equal legend texts share one category.
        for (const std::size_t i : byStart(runs)) {
            const QString& name = legend[static_cast<qsizetype>(i)];
            qsizetype index = plot.categories.indexOf(name);
            if (index < 0) {
                index = plot.categories.size();
                plot.categories << name;
            }
            categoryOf[i] = static_cast<double>(index);
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const double value = resultOf(runs[i], result).value;
            plot.points.push_back({i, categoryOf[i], value});
            ys.add(value);
        }
        // Categories sit at the integers 0..n−1, and the axis spans half a slot beyond each end
        // with step 1; with no categories it runs from −0.5 to 0.5.
        plot.x = {-0.5, std::max<double>(1, static_cast<double>(plot.categories.size())) - 0.5,
                  condition, 1};
    }
    plot.y = fittedAxis(ys, unitCaption(named.name, named.unit));

    // On a tie the first point with the largest finite value wins; NaN values are never marked.
    for (std::size_t i = 0; i < plot.points.size(); ++i) {
        const double value = plot.points[i].value;
        if (std::isfinite(value) && (!plot.largest || value > plot.points[*plot.largest].value))
            plot.largest = i;
    }
    if (plot.largest) {
        const ResultOfRun largest = resultOf(runs[plot.points[*plot.largest].run], result);
        // Prefers the text the run itself shows, so the mark reads the same as the table; without
        // such text the float is formatted by generalTextSingle.
        const QString shown = largest.text.isEmpty()
                                  ? QString::fromStdString(generalTextSingle(largest.value))
                                  : largest.text;
        plot.largestText = shown + QLatin1Char(' ') + largest.unit;
    }
    return plot;
}

} // namespace

RunStyle comparisonStyle(std::size_t position)
{
    // Okabe–Ito; its yellow is darkened, as the pure one all but vanishes on white paper.
    static const RunStyle kStyles[kMostComparedRuns] = {
        {QColor(0xE6, 0x9F, 0x00), Qt::SolidLine, MarkerShape::Circle, {}},
        {QColor(0x56, 0xB4, 0xE9), Qt::DashLine, MarkerShape::Square, {}},
        {QColor(0x00, 0x9E, 0x73), Qt::DotLine, MarkerShape::TriangleUp, {}},
        {QColor(0xC8, 0xB4, 0x00), Qt::DashDotLine, MarkerShape::Diamond, {}},
        {QColor(0x00, 0x72, 0xB2), Qt::DashDotDotLine, MarkerShape::TriangleDown, {}},
        {QColor(0xD5, 0x5E, 0x00), Qt::CustomDashLine, MarkerShape::Cross, {8, 3}},
        {QColor(0xCC, 0x79, 0xA7), Qt::CustomDashLine, MarkerShape::Plus, {8, 3, 3, 3}},
        {QColor(0x00, 0x00, 0x00), Qt::CustomDashLine, MarkerShape::Star, {1, 1}},
    };
    // Positions from kMostComparedRuns upwards all get the last style, so the array is never read
    // out of range.
    return kStyles[std::min(position, kMostComparedRuns - 1)];
}

double comparisonTickStep(const ComparisonAxis& axis)
{
    // An empty, inverted or infinite range gives 0, which the painter takes as having no ticks.
    if (!(axis.maximum > axis.minimum) || !std::isfinite(axis.maximum - axis.minimum))
        return 0;
    // An explicit step wins, as the category axis's 1 does; otherwise a fifth of the range is made
    // tidy, e.g. 0 to 120 gives tidyStep(24) = 25.
    return axis.step > 0 ? axis.step : tidyStep((axis.maximum - axis.minimum) / 5);
}

Comparison compareRuns(std::span<const KeptRun> runs, SummaryResult result)
{
    // Runs beyond kMostComparedRuns are dropped before anything is built, so every later position
    // has its own style.
    runs = runs.first(std::min(runs.size(), kMostComparedRuns));
    Comparison comparison;
    for (const KeptRun& run : runs) {
        comparison.runs.push_back(run.summary);
        // runs and legend are filled together, so legend entry i names run i; summaryPlot relies
        // on this.
        comparison.legend << legendText(run.summary);
    }

    std::vector<RunMeters> meters;
    meters.reserve(runs.size());
    for (const KeptRun& run : runs)
        meters.push_back(runMeters(run.captions));

    // The current in the unit every run measured it in, in amperes when they differ.
    std::optional<double> sharedUnit;
    // Runs without a current meter do not vote. Example: two runs in mA give 1e-3 and an mA
    // caption; one run in mA and one in μA set unitsDiffer, and everything is then shown in A.
    bool unitsDiffer = false;
    for (const RunMeters& m : meters) {
        if (!m.current)
            continue;
        if (sharedUnit && *sharedUnit != m.amperesPerUnit)
            unitsDiffer = true;
        sharedUnit = m.amperesPerUnit;
    }
    // With no current meter at all, the unit is also 1, amperes.
    comparison.amperesPerCurrentUnit = sharedUnit && !unitsDiffer ? *sharedUnit : 1.0;
    const QString current = unitCaption(tr("電\u3000流"), currentUnit(comparison.amperesPerCurrentUnit));
    const QString voltage = unitCaption(tr("電\u3000圧"), QStringLiteral("V"));
    const QString power = unitCaption(tr("電\u3000力"), QStringLiteral("W"));
    const QString time = unitCaption(tr("時間"), QStringLiteral("s"));

    std::size_t longest = 0;
    for (const KeptRun& run : runs)
        longest = std::max(longest, run.samples.size());
    // Tick t is plotted at t + 1 s, so the axis ends exactly at the longest run's last tick; with
    // no samples it spans 0 to 1.
    const ComparisonAxis timeAxis{0, longest > 0 ? static_cast<double>(longest) : 1.0, time, 0};

    const QChar dash(0x2013);
    // The overlays array is indexed in ComparisonGraph order; these references only give names to
    // its slots.
    OverlayPlot& voltageOverTime = comparison.overlays[0];
    OverlayPlot& currentOverTime = comparison.overlays[1];
    OverlayPlot& powerOverTime = comparison.overlays[2];
    OverlayPlot& voltageOverCurrent = comparison.overlays[3];
    voltageOverTime.title = tr("電圧") + dash + tr("時間");
    currentOverTime.title = tr("電流") + dash + tr("時間");
    powerOverTime.title = tr("電力") + dash + tr("時間");
    voltageOverCurrent.title = tr("電流") + dash + tr("電圧");

    Extent volts;
    Extent currents;
    Extent watts;
    std::vector<IvPoint> pooled;
    for (std::size_t position = 0; position < runs.size(); ++position) {
        const KeptRun& run = runs[position];
        const RunMeters& m = meters[position];
        // The factor from this run's meter unit to the shared axis unit: a run in mA on an ampere
        // axis gets 1e-3, and a run in mA on an mA axis gets 1. Runs without a current meter keep
        // factor 1 but never use it.
        const double currentScale = m.amperesPerUnit / comparison.amperesPerCurrentUnit;
        const std::size_t ticks = run.samples.size();
        ComparedLine v{position, {}};
        ComparedLine i{position, {}};
        ComparedLine p{position, {}};
        ComparedLine iv{position, {}};
        // Power and the voltage–current line need both meters; a run with one meter gets only the
        // time line of what it measured.
        const bool both = m.voltage && m.current;
        if (m.voltage)
            v.points.reserve(ticks);
        if (m.current)
            i.points.reserve(ticks);
        if (both) {
            p.points.reserve(ticks);
            iv.points.reserve(ticks);
        }
        for (std::size_t tick = 0; tick < ticks; ++tick) {
            const RunSample& sample = run.samples[tick];
            const double second = static_cast<double>(tick + 1);
            std::optional<double> vValue;
            std::optional<double> iValue;
            if (m.voltage) {
                // Voltages are converted to volts with the meter's factor before they enter the
                // line or the extent.
                vValue = meterValue(sample, *m.voltage);
                if (vValue)
                    *vValue *= m.voltsPerUnit;
                v.points.push_back(pointOrGap(second, vValue));
                if (vValue)
                    volts.add(*vValue);
            }
            if (m.current) {
                iValue = meterValue(sample, *m.current);
                if (iValue)
                    *iValue *= currentScale;
                i.points.push_back(pointOrGap(second, iValue));
                if (iValue)
                    currents.add(*iValue);
            }
            if (both) {
                // The power of a tick at which a meter was silent is no measurement (the run
                // wrote 0): the line breaks there, as the others do.
                const double watt = static_cast<double>(sample.values.power);
                // The stored power is taken as watts, unchanged. It counts only when both meter
                // values of the tick are present and the power is finite.
                const std::optional<double> pValue =
                    vValue && iValue && std::isfinite(watt) ? std::optional<double>(watt)
                                                            : std::nullopt;
                p.points.push_back(pointOrGap(second, pValue));
                if (pValue)
                    watts.add(*pValue);
                // Current goes on x and voltage on y, with a gap where either is missing.
                iv.points.push_back(pointOrGap(iValue, vValue));
            }
        }
        // A line is added only for runs that have the quantity, so a graph may have fewer lines
        // than runs; each line keeps its run position, which sets its style.
        if (m.voltage)
            voltageOverTime.lines.push_back(std::move(v));
        if (m.current)
            currentOverTime.lines.push_back(std::move(i));
        if (both) {
            powerOverTime.lines.push_back(std::move(p));
            voltageOverCurrent.lines.push_back(std::move(iv));
        }
        // The fitting points come from ivPoints over the raw captions and samples, not from the
        // scaled lines above, and are pooled across all runs.
        const std::vector<IvPoint> points = ivPoints(run.captions, run.samples);
        pooled.insert(pooled.end(), points.begin(), points.end());
    }

    // One fit covers all the runs together. When fitIv returns nullopt, fitTexts stays empty as
    // well.
    comparison.fit = fitIv(pooled);
    if (comparison.fit) {
        const IvFit& fit = *comparison.fit;
        comparison.fitTexts = FitTexts{
            tr("起電力 E = ") + threeFigures(fit.emf) + QStringLiteral(" V"),
            tr("内部抵抗 r = ") + threeFigures(fit.internalResistance) + QStringLiteral(" \u03A9"),
            QStringLiteral("R\u00B2 = ") + QString::number(fit.rSquared, 'f', 3)};
    }

    // The voltage axes reach up to E as well, where the line meets them, unless E lies far
    // beyond the runs' voltages (a poor fit), which would squeeze the runs into a corner.
    Extent ivVolts = volts;
    // Example: with voltages of 8 to 10 V and E = 11 V, 11 ≤ 20, so the axis reaches 11; E = 25 V
    // is left out. Only the y axis of the voltage-over-current graph uses ivVolts.
    if (comparison.fit && !volts.empty() && comparison.fit->emf > 0 &&
        comparison.fit->emf <= 2 * std::max(std::abs(volts.largest), std::abs(volts.smallest)))
        ivVolts.add(comparison.fit->emf);

    voltageOverTime.x = timeAxis;
    voltageOverTime.y = fittedAxis(volts, voltage);
    currentOverTime.x = timeAxis;
    currentOverTime.y = fittedAxis(currents, current);
    powerOverTime.x = timeAxis;
    powerOverTime.y = fittedAxis(watts, power);
    // Both current axes come from the same extent and caption, so they match.
    voltageOverCurrent.x = fittedAxis(currents, current);
    voltageOverCurrent.y = fittedAxis(ivVolts, voltage);

    // Built from the shortened run list and its legend, so the summary and the overlays cover the
    // same runs.
    comparison.summary = summaryPlot(comparison.runs, comparison.legend, result);
    return comparison;
}

} // namespace pelmora
