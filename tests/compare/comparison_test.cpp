/*
 * Checks compareRuns, which turns up to kMostComparedRuns kept runs into overlay plots over time
 * and of voltage against current, a summary plot of one chosen result, a legend and a straight
 * line fitted to the voltage and current points. Runs come from the kept_runs.h builders, where
 * tick i of a run lies at i + 1 seconds and the power is volts times amperes. The helpers at the
 * top read a plot's axes back through comparisonTickStep to check that every axis starts at or
 * below zero, ends on a tick and leaves a little headroom. The tests cover styles, units of
 * current, missing values, the fit, summaries by number or category, and the limit on runs.
 */
#include "compare/comparison.h"

#include "kept_runs.h"
#include "measurement/result_picture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

using test::at;
using test::currentMeter;
using test::keptRun;
using test::steadyRun;
using test::Tick;
using test::voltsMeter;

const OverlayPlot& overlay(const Comparison& comparison, ComparisonGraph graph)
{
    // Relies on each overlay graph's enum value being its position in the overlays array.
    return comparison.overlays[static_cast<std::size_t>(graph)];
}

// Whether a value sits on the axis's ticks.
bool onTick(double value, const ComparisonAxis& axis)
{
    const double step = comparisonTickStep(axis);
    // A value is on a tick when value / step lies within 1e-9 of a whole number: with a step of
    // 0.5, 2.5 gives 5.0 and passes, while 2.6 gives 5.2 and fails. A step of zero or less never
    // passes.
    return step > 0 && std::abs(value / step - std::round(value / step)) < 1e-9;
}

// An axis starts at 0 or below, ends on its ticks and leaves a little room beyond the values.
void expectTidy(const ComparisonAxis& axis, double smallest, double largest)
{
    SCOPED_TRACE(axis.caption.toStdString());
    EXPECT_TRUE(onTick(axis.maximum, axis)) << axis.maximum;
    EXPECT_TRUE(onTick(axis.minimum, axis)) << axis.minimum;
    EXPECT_LE(axis.minimum, std::min(0.0, smallest));
    EXPECT_GT(axis.maximum, largest) << "headroom";
    // The maximum may exceed the largest value by two steps at most: with a largest value of 13
    // and a step of 2, it must lie above 13 and no higher than 17.
    EXPECT_LE(axis.maximum, largest + 2 * comparisonTickStep(axis)) << "not much more";
}

// Every point of the graph lies on its axes; a time axis runs to the longest run's last tick.
void expectAxesFit(const OverlayPlot& plot, std::optional<double> longestRun)
{
    SCOPED_TRACE(plot.title.toStdString());
    // Starting at zero makes expectTidy always check that each axis includes zero, as the plots'
    // axes do.
    double smallestX = 0;
    double largestX = 0;
    double smallestY = 0;
    double largestY = 0;
    for (const ComparedLine& line : plot.lines)
        for (const QPointF& p : line.points) {
            // Gap points mark a missing value and are not drawn, so they are kept out of the
            // bounds and ranges.
            if (isGap(p))
                continue;
            EXPECT_GE(p.x(), plot.x.minimum);
            EXPECT_LE(p.x(), plot.x.maximum);
            EXPECT_GE(p.y(), plot.y.minimum);
            EXPECT_LE(p.y(), plot.y.maximum);
            smallestX = std::min(smallestX, p.x());
            largestX = std::max(largestX, p.x());
            smallestY = std::min(smallestY, p.y());
            largestY = std::max(largestY, p.y());
        }
    expectTidy(plot.y, smallestY, largestY);
    // Time axes are not tidied but run from exactly 0 to the longest run's time.
    if (longestRun) {
        EXPECT_EQ(plot.x.minimum, 0);
        EXPECT_EQ(plot.x.maximum, *longestRun);
    } else {
        expectTidy(plot.x, smallestX, largestX);
    }
}

TEST(Comparison, EveryPositionHasItsOwnColourDashAndMarker)
{
    for (std::size_t a = 0; a < kMostComparedRuns; ++a) {
        const RunStyle first = comparisonStyle(a);
        // A custom dash line must carry its own dash pattern, and any other line style none.
        EXPECT_EQ(first.line == Qt::CustomDashLine, !first.dashes.isEmpty()) << a;
        for (std::size_t b = a + 1; b < kMostComparedRuns; ++b) {
            const RunStyle second = comparisonStyle(b);
            EXPECT_NE(first.colour, second.colour) << a << " " << b;
            // Two line styles count as different when either the Qt pen style or the dash pattern
            // differs.
            EXPECT_FALSE(first.line == second.line && first.dashes == second.dashes) << a << " " << b;
            EXPECT_NE(first.marker, second.marker) << a << " " << b;
        }
    }
}

TEST(Comparison, AxesFitEveryRunNegativeValuesAndRunsWithoutACurrent)
{
    // A run whose current turns negative, and a longer one that measured no current.
    std::vector<Tick> charging;
    for (int i = 0; i < 6; ++i)
        charging.push_back({2.0 + 2 * i, -50.0 + 26 * i});
    std::vector<Tick> voltsOnly;
    for (int i = 0; i < 8; ++i)
        voltsOnly.push_back({15.3 - i, std::nullopt});
    const std::vector<KeptRun> runs{
        keptRun("A", at(9, 0), {voltsMeter(), currentMeter("mA")}, charging),
        keptRun("B", at(9, 10), {voltsMeter(), MeterCaptions{}}, voltsOnly)};
    const Comparison comparison = compareRuns(runs, SummaryResult::MeanPower);

    EXPECT_EQ(overlay(comparison, ComparisonGraph::VoltageOverTime).lines.size(), 2u);
    ASSERT_EQ(overlay(comparison, ComparisonGraph::CurrentOverTime).lines.size(), 1u);
    // The remaining line still names run 0, its position among the compared runs, not its position
    // in this plot.
    EXPECT_EQ(overlay(comparison, ComparisonGraph::CurrentOverTime).lines[0].run, 0u);
    EXPECT_EQ(overlay(comparison, ComparisonGraph::PowerOverTime).lines.size(), 1u);
    EXPECT_EQ(overlay(comparison, ComparisonGraph::VoltageOverCurrent).lines.size(), 1u);
    for (const ComparisonGraph graph : kOverlayGraphs)
        expectAxesFit(overlay(comparison, graph),
                      graph == ComparisonGraph::VoltageOverCurrent ? std::nullopt
                                                                   : std::optional<double>(8));
    EXPECT_LT(overlay(comparison, ComparisonGraph::CurrentOverTime).y.minimum, -50);
    EXPECT_LT(overlay(comparison, ComparisonGraph::VoltageOverCurrent).x.minimum, -50);
    // No voltage is negative, so the voltage axis starts at exactly 0.
    EXPECT_EQ(overlay(comparison, ComparisonGraph::VoltageOverTime).y.minimum, 0);
    EXPECT_EQ(overlay(comparison, ComparisonGraph::VoltageOverTime).x.caption, "時間 [s]");
    // The captions keep the meters' own text, including the ideographic space.
    EXPECT_EQ(overlay(comparison, ComparisonGraph::VoltageOverTime).y.caption, "電\u3000圧 [V]");
    EXPECT_EQ(overlay(comparison, ComparisonGraph::PowerOverTime).y.caption, "電\u3000力 [W]");
    EXPECT_EQ(overlay(comparison, ComparisonGraph::VoltageOverCurrent).title, "電流\u2013電圧");
}

TEST(Comparison, NothingToFitStillGivesUsableAxes)
{
    const std::vector<KeptRun> zeros{steadyRun("0V", at(9, 0), 0, 0)};
    for (const std::span<const KeptRun> runs : {std::span<const KeptRun>(zeros),
                                                std::span<const KeptRun>()}) {
        const Comparison comparison = compareRuns(runs, SummaryResult::Energy);
        for (const OverlayPlot& plot : comparison.overlays) {
            EXPECT_EQ(plot.x.minimum, 0);
            EXPECT_GT(plot.x.maximum, plot.x.minimum) << plot.title.toStdString();
            EXPECT_GT(plot.y.maximum, plot.y.minimum) << plot.title.toStdString();
        }
        EXPECT_GT(comparison.summary.x.maximum, comparison.summary.x.minimum);
        EXPECT_GT(comparison.summary.y.maximum, comparison.summary.y.minimum);
        EXPECT_FALSE(comparison.fit);
    }
}

TEST(Comparison, CurrentsShareTheRunsUnitOrTurnToAmperes)
{
    struct Case
    {
        QString firstUnit;
        std::optional<QString> secondUnit; // nullopt: the second run measured no current
        QString caption;
        // The first run's 100 in its own unit, as it should appear on the axes: 100 mA becomes 0.1
        // when the axis is in amperes.
        double firstCurrent; // run 1's 100 in its unit, on the axes
    };
    const Case cases[] = {
        {"mA", "mA", "電\u3000流 [mA]", 100},
        {"mA", "A", "電\u3000流 [A]", 0.1},
        {"\u03BCA", "\u03BCA", "電\u3000流 [\u03BCA]", 100},
        {"mA", std::nullopt, "電\u3000流 [mA]", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // An empty caption means the second run measured no current, and the first run's unit is
        // then kept.
        const MeterCaptions second = c.secondUnit ? currentMeter(*c.secondUnit) : MeterCaptions{};
        const std::vector<KeptRun> runs{
            steadyRun("1", at(9, 0), 10, 100, c.firstUnit),
            keptRun("2", at(9, 5), {voltsMeter(), second}, {{9, 0.2}, {9, 0.2}})};
        const Comparison comparison = compareRuns(runs, SummaryResult::MeanPower);
        const OverlayPlot& current = overlay(comparison, ComparisonGraph::CurrentOverTime);
        const OverlayPlot& characteristic = overlay(comparison, ComparisonGraph::VoltageOverCurrent);
        EXPECT_EQ(current.y.caption, c.caption);
        EXPECT_EQ(characteristic.x.caption, c.caption);
        ASSERT_FALSE(current.lines.empty());
        EXPECT_DOUBLE_EQ(current.lines[0].points[0].y(), c.firstCurrent);
        EXPECT_DOUBLE_EQ(characteristic.lines[0].points[0].x(), c.firstCurrent);
        // The voltage is unaffected by the choice of current unit.
        EXPECT_DOUBLE_EQ(characteristic.lines[0].points[0].y(), 10);
    }
}

TEST(Comparison, ATickWithoutAValueBreaksTheLinesThatNeedIt)
{
    const std::vector<KeptRun> runs{keptRun(
        "", at(9, 0), {voltsMeter(), currentMeter("mA")},
        {{10, 100}, {std::nullopt, 110}, {12, std::nullopt}, {13, 130}})};
    const Comparison comparison = compareRuns(runs, SummaryResult::MeanPower);
    auto points = [&](ComparisonGraph graph) {
        return overlay(comparison, graph).lines.at(0).points;
    };
    auto gaps = [](const std::vector<QPointF>& line) {
        std::vector<bool> result;
        for (const QPointF& p : line)
            result.push_back(isGap(p));
        return result;
    };
    using Gaps = std::vector<bool>;
    EXPECT_EQ(gaps(points(ComparisonGraph::VoltageOverTime)), (Gaps{false, true, false, false}));
    EXPECT_EQ(gaps(points(ComparisonGraph::CurrentOverTime)), (Gaps{false, false, true, false}));
    // Power and the voltage-against-current graph need both values, so they have gaps at both
    // ticks where either is missing.
    EXPECT_EQ(gaps(points(ComparisonGraph::PowerOverTime)), (Gaps{false, true, true, false}));
    EXPECT_EQ(gaps(points(ComparisonGraph::VoltageOverCurrent)), (Gaps{false, true, true, false}));
    // The fourth tick, index 3, lies at 4 seconds: tick i is at i + 1 seconds.
    EXPECT_EQ(points(ComparisonGraph::VoltageOverTime)[3], QPointF(4, 13));
    EXPECT_EQ(points(ComparisonGraph::CurrentOverTime)[1], QPointF(2, 110));
    // 13 V × 130 mA = 13 × 0.13 = 1.69 W.
    EXPECT_NEAR(points(ComparisonGraph::PowerOverTime)[3].y(), 1.69, 1e-6);
    // The characteristic graph keeps current in the run's unit, mA, on its x axis.
    EXPECT_EQ(points(ComparisonGraph::VoltageOverCurrent)[3], QPointF(130, 13));
}

TEST(Comparison, PooledPointsOfAllRunsGiveTheFittedLine)
{
    struct Case
    {
        std::vector<KeptRun> runs;
        QString emf;
        QString internalResistance;
        QString rSquared;
    };
    const Case cases[] = {
        // The lesson's three runs: E = 11 V, r = 10 Ω.
        {{steadyRun("", at(9, 0), 10, 100), steadyRun("", at(9, 5), 9, 200),
          steadyRun("", at(9, 10), 8, 300)},
         "起電力 E = 11.0 V", "内部抵抗 r = 10.0 \u03A9", "R\u00B2 = 1.000"},
        // The same, one run's current in amperes: pooled in volts and amperes.
        {{steadyRun("", at(9, 0), 10, 100), steadyRun("", at(9, 5), 9, 0.2, "A"),
          steadyRun("", at(9, 10), 8, 300)},
         "起電力 E = 11.0 V", "内部抵抗 r = 10.0 \u03A9", "R\u00B2 = 1.000"},
        // A dry cell: three figures, trailing zeros kept.
        {{steadyRun("", at(9, 0), 1.45, 100), steadyRun("", at(9, 5), 1.4, 200),
          steadyRun("", at(9, 10), 1.35, 300)},
         "起電力 E = 1.50 V", "内部抵抗 r = 0.500 \u03A9", "R\u00B2 = 1.000"},
        // Scattered points: R² below 1, large r to three figures.
        {{steadyRun("", at(9, 0), 108, 10, "mA", 1), steadyRun("", at(9, 5), 95, 20, "mA", 1),
          steadyRun("", at(9, 10), 83.65, 30, "mA", 1)},
         "起電力 E = 120 V", "内部抵抗 r = 1220 \u03A9", "R\u00B2 = 0.998"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emf.toStdString());
        const Comparison comparison = compareRuns(c.runs, SummaryResult::MeanPower);
        ASSERT_TRUE(comparison.fit);
        ASSERT_TRUE(comparison.fitTexts);
        EXPECT_EQ(comparison.fitTexts->emf, c.emf);
        EXPECT_EQ(comparison.fitTexts->internalResistance, c.internalResistance);
        EXPECT_EQ(comparison.fitTexts->rSquared, c.rSquared);
        // The voltage axis reaches up to E, where the line meets it.
        EXPECT_GE(overlay(comparison, ComparisonGraph::VoltageOverCurrent).y.maximum,
                  comparison.fit->emf);
    }
}

TEST(Comparison, FewerThanThreeCurrentsGiveNoLine)
{
    const std::vector<KeptRun> runs{steadyRun("", at(9, 0), 10, 100),
                                    steadyRun("", at(9, 5), 9, 200),
                                    steadyRun("", at(9, 10), 9.5, 200)};
    const Comparison comparison = compareRuns(runs, SummaryResult::MeanPower);
    EXPECT_FALSE(comparison.fit);
    EXPECT_FALSE(comparison.fitTexts);
}

KeptRun withResults(KeptRun run, float meanPower, const QString& meanText, float energy,
                    const QString& energyText)
{
    // Sets each numeric result together with its text, since the summary plots the number and
    // shows the text for the largest one.
    run.summary.meanPower = meanPower;
    run.summary.meanPowerText = meanText;
    run.summary.energy = energy;
    run.summary.energyText = energyText;
    return run;
}

TEST(Comparison, SummaryByNumbersWhenEveryConditionCarriesOneInOneUnit)
{
    const std::vector<KeptRun> runs{
        withResults(steadyRun("5Ω", at(9, 0), 1, 1), 0.2f, "0.2", 12, "12"),
        withResults(steadyRun("10 Ω", at(9, 5), 1, 1), 0.512f, "0.512", 30.72f, "30.72"),
        withResults(steadyRun("１５Ω", at(8, 0), 1, 1), 0.3f, "0.3", 18, "18")};

    const Comparison byMean = compareRuns(runs, SummaryResult::MeanPower);
    const SummaryPlot& mean = byMean.summary;
    EXPECT_TRUE(mean.numeric);
    EXPECT_TRUE(mean.categories.isEmpty());
    EXPECT_EQ(mean.x.caption, "条件 [\u03A9]");
    EXPECT_EQ(mean.y.caption, "平均電力 [W]");
    ASSERT_EQ(mean.points.size(), 3u);
    EXPECT_EQ(mean.points[0].x, 5);
    EXPECT_EQ(mean.points[1].x, 10);
    EXPECT_EQ(mean.points[2].x, 15);
    EXPECT_FLOAT_EQ(static_cast<float>(mean.points[1].value), 0.512f);
    // The largest is found by value, here 0.512 at run 1, and labelled with the run's kept text
    // and the result's unit.
    EXPECT_EQ(mean.largest, 1u);
    EXPECT_EQ(mean.largestText, "0.512 W");
    EXPECT_GT(mean.x.maximum, 15);
    EXPECT_GT(mean.y.maximum, 0.512);

    const SummaryPlot& energy = compareRuns(runs, SummaryResult::Energy).summary;
    EXPECT_EQ(energy.y.caption, "電力量 [J]");
    // Choosing energy switches both the axis caption and which result is labelled largest.
    EXPECT_EQ(energy.largestText, "30.72 J");
}

TEST(Comparison, SummaryByCategoriesInTheOrderTheyFirstRan)
{
    struct Case
    {
        const char* name;
        std::vector<KeptRun> runs;
        QStringList categories;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"names",
         {steadyRun("LED", at(10, 30), 1, 1), steadyRun("豆電球", at(10, 0), 1, 1),
          steadyRun("", at(9, 45), 1, 1), steadyRun("LED", at(11, 0), 1, 1)},
         {"6/11 9:45", "豆電球", "LED"},
         {2, 1, 0, 2}},
        {"mixed units",
         {steadyRun("5Ω", at(9, 0), 1, 1), steadyRun("2V", at(9, 5), 1, 1)},
         {"5Ω", "2V"},
         {0, 1}},
        {"a condition without a number",
         {steadyRun("10Ω", at(9, 5), 1, 1), steadyRun("LED", at(9, 0), 1, 1)},
         {"LED", "10Ω"},
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison comparison = compareRuns(c.runs, SummaryResult::MeanPower);
        const SummaryPlot& summary = comparison.summary;
        EXPECT_FALSE(summary.numeric);
        EXPECT_EQ(summary.categories, c.categories);
        EXPECT_EQ(summary.x.caption, "条件");
        ASSERT_EQ(summary.points.size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            // Points stay in run order; only their x is the category's position.
            EXPECT_EQ(summary.points[i].run, i);
            EXPECT_EQ(summary.points[i].x, c.xs[i]);
        }
        // The axis extends past the first and last category positions, so the end markers are not
        // cut off at the edges.
        EXPECT_LT(summary.x.minimum, 0);
        EXPECT_GT(summary.x.maximum, static_cast<double>(c.categories.size() - 1));
    }
}

TEST(Comparison, LegendNamesTheConditionOrTheStartAndTakesEightRunsAtMost)
{
    std::vector<KeptRun> runs;
    for (int i = 0; i < 10; ++i)
        runs.push_back(steadyRun(i == 1 ? QString() : QStringLiteral("%1Ω").arg(i), at(9, i), 1, 1));
    const Comparison comparison = compareRuns(runs, SummaryResult::PeakPower);
    // Only the first kMostComparedRuns runs in the order given are kept, so index 7 is still the
    // run named 7Ω.
    ASSERT_EQ(comparison.runs.size(), kMostComparedRuns);
    ASSERT_EQ(comparison.legend.size(), static_cast<qsizetype>(kMostComparedRuns));
    EXPECT_EQ(comparison.legend[0], "0Ω");
    EXPECT_EQ(comparison.legend[1], "6/11 9:01");
    EXPECT_EQ(comparison.legend[7], "7Ω");
    for (const OverlayPlot& plot : comparison.overlays)
        EXPECT_EQ(plot.lines.size(), kMostComparedRuns);
}

} // namespace
} // namespace pelmora
