// The characteristic's line: E and r from the least squares of the voltage on the current in
// amperes, whichever meter measured which and in whatever unit.
#include "acquisition/function_codes.h"
#include "measurement/iv_fit.h"
#include "measurement/iv_points.h"
#include "measurement/run_record.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace pelmora {
namespace {

// A quiet NaN marks an unread value; since NaN equals nothing, a point holding one must be
// dropped, not counted as a current of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The three points lie exactly on V = 11 − 10 I. At I = 0 the line gives E = 11 V, its slope of
// −10 V per ampere gives r = 10 Ω, and with no residuals r² is 1.
TEST(IvFit, ThreeRunsOfTheLessonGiveTheirEmfAndInternalResistance)
{
    // (10 V, 100 mA), (9 V, 200 mA), (8 V, 300 mA).
    const std::vector<IvPoint> points{{0.1, 10}, {0.2, 9}, {0.3, 8}};
    const std::optional<IvFit> fit = fitIv(points);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->emf, 11.0, 1e-12);
    EXPECT_NEAR(fit->internalResistance, 10.0, 1e-12);
    EXPECT_NEAR(fit->rSquared, 1.0, 1e-12);
    EXPECT_EQ(fit->points, 3u);
}

TEST(IvFit, NoLineWithoutThreeDistinctCurrentsAndUnreadPointsPassedOver)
{
    const struct
    {
        const char* name;
        std::vector<IvPoint> points;
        bool fits;
        double emf, r, rSquared;
        std::size_t used;
    } cases[] = {
        {"no points", {}, false, 0, 0, 0, 0},
        {"two distinct currents, many points",
         {{0.1, 10}, {0.2, 9}, {0.1, 10.1}, {0.2, 8.9}},
         false,
         0,
         0,
         0,
         0},
        {"all at one current", {{0.5, 1}, {0.5, 2}, {0.5, 3}}, false, 0, 0, 0, 0},
        {"a third current only as NaN",
         {{0.1, 10}, {0.2, 9}, {0.3, kNaN}, {kNaN, 8}},
         false,
         0,
         0,
         0,
         0},
        {"infinite points passed over",
         {{0.1, 10}, {INFINITY, 1}, {0.2, 9}, {0.3, -INFINITY}, {0.3, 8}},
         true,
         11,
         10,
         1,
         3},
        {"a flat line fits exactly", {{0, 5}, {1, 5}, {2, 5}}, true, 5, 0, 1, 3},
        // V = 12 − 2 I with residuals +0.5, −1, +0.5 about it: r² = 1 − 1.5 / 9.5.
        {"scattered points", {{0, 12.5}, {1, 9}, {2, 8.5}}, true, 12, 2, 1 - 1.5 / 9.5 * 1.0, 3},
        {"a rising line: negative r", {{1, 1}, {2, 2}, {3, 3}}, true, 0, -1, 1, 3},
    };
    for (const auto& c : cases) {
        const std::optional<IvFit> fit = fitIv(c.points);
        ASSERT_EQ(fit.has_value(), c.fits) << c.name;
        if (!fit)
            continue;
        EXPECT_NEAR(fit->emf, c.emf, 1e-9) << c.name;
        EXPECT_NEAR(fit->internalResistance, c.r, 1e-9) << c.name;
        EXPECT_NEAR(fit->rSquared, c.rSquared, 1e-9) << c.name;
        EXPECT_EQ(fit->points, c.used) << c.name;
    }
}

// Each function code gives its captions through captionsFor. From that name and axis label,
// meterScale must read a quantity and a factor to the base unit: milli gives 1e-3 and micro 1e-6,
// while resistance and capacitance give no scale.
TEST(IvFit, EveryCurrentAndVoltageCaptionOfTheProgramHasItsScale)
{
    const struct
    {
        const char* code;
        std::optional<MeterQuantity> quantity;
        double toBaseUnit;
    } cases[] = {
        {"DCV", MeterQuantity::Voltage, 1},
        {"DCA", MeterQuantity::Current, 1},
        {"DmA", MeterQuantity::Current, 1e-3},
        {"DuA", MeterQuantity::Current, 1e-6},
        {"OHM", std::nullopt, 0},
        {"CAP", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<FunctionCaptions> shown = captionsFor(c.code);
        ASSERT_TRUE(shown) << c.code;
        const std::optional<MeterScale> scale = meterScale({shown->name, shown->axisLabel});
        ASSERT_EQ(scale.has_value(), c.quantity.has_value()) << c.code;
        if (!scale)
            continue;
        EXPECT_EQ(scale->quantity, *c.quantity) << c.code;
        EXPECT_EQ(scale->toBaseUnit, c.toBaseUnit) << c.code;
    }
    // Empty captions, a label naming another quantity than the name, and a label using the micro
    // sign U+00B5 all give no scale.
    EXPECT_FALSE(meterScale(MeterCaptions{}));
    EXPECT_FALSE(meterScale({"電\u3000流", "電\u3000圧 [A]"})) << "name and label disagree";
    EXPECT_FALSE(meterScale({"電\u3000流", "電\u3000流 [\u00b5A]"})) << "the micro sign";
}

TEST(IvFit, ARunsPointsAreInVoltsAndAmperesWhicheverMeterMeasuredWhich)
{
    // Pairs the name and axis label that captionsFor gives for a code; the dereference expects a
    // code it knows.
    const auto captions = [](const char* code) {
        const FunctionCaptions shown = *captionsFor(code);
        return MeterCaptions{shown.name, shown.axisLabel};
    };
    RunRecord record;
    // Meter 1 on milliamperes, meter 2 on volts: the lesson's example, with a silent tick.
    record.setCaptions({captions("DmA"), captions("DCV")});
    record.start("4", 4, {});
    record.append({100.0, 10.0, 1.0f});
    // Meter 1 has no value at this tick, so the tick yields no point and four ticks give three
    // points.
    record.append({std::nullopt, 9.5, 0.0f});
    record.append({200.0, 9.0, 1.8f});
    record.append({300.0, 8.0, 2.4f});
    record.finish();

    // ivPoints turns meter 1's milliamperes into amperes and takes meter 2's reading as volts: 100
    // mA becomes 0.1 A beside 10 V.
    const std::vector<IvPoint> points = ivPoints(record);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].amperes, 0.1);
    EXPECT_DOUBLE_EQ(points[0].volts, 10.0);
    const std::optional<IvFit> fit = fitIv(points);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->emf, 11.0, 1e-9);
    EXPECT_NEAR(fit->internalResistance, 10.0, 1e-9);

    // Meters are counted from zero. Index 1, meter 2, reads the voltage and index 0 the current,
    // and each unit it shows is 1e-3 A.
    const std::optional<IvMeters> meters = ivMeters(record.captions());
    ASSERT_TRUE(meters);
    EXPECT_EQ(meters->voltageMeter, 1);
    EXPECT_EQ(meters->currentMeter, 0);
    EXPECT_EQ(meters->amperesPerUnit, 1e-3);

    // Two voltages, or a meter without a name, make no characteristic.
    EXPECT_FALSE(ivMeters({captions("DCV"), captions("DCV")}));
    EXPECT_FALSE(ivMeters({captions("DCV"), MeterCaptions{}}));
    record.clear();
    // A voltage beside a resistance makes no characteristic, so even a tick that has both values
    // gives no points.
    record.setCaptions({captions("DCV"), captions("OHM")});
    record.start("1", 1, {});
    record.append({1.0, 2.0, 0.0f});
    EXPECT_TRUE(ivPoints(record).empty());
}

} // namespace
} // namespace pelmora
