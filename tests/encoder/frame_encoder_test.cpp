// Every frame the encoder makes must decode back to the value it says it shows.
#include "quorvel/decode.h"
#include "quorvel/frame_encoder.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace quorvel {
namespace {

// What a frame's ReadingText says: its three-letter function code and the number parsed from the
// text.
struct ReadBack
{
    std::string function;
    double value = 0;
};

// Decodes the frame and reads the ReadingText as the program does: the code, then the
// number from character 5 on.
ReadBack readBack(const DisplayFrame& frame)
{
    const Decoded d = decodeFrame({frame.data(), frame.size(), 0});
    EXPECT_EQ(d.error, DecodeError::None);
    EXPECT_GE(d.readingText.size(), 7U) << d.displayText;
    // Seven characters is the least that a code, a comma, one character and CR LF need; a shorter
    // text cannot be split, so it returns a default ReadBack.
    if (d.readingText.size() < 7)
        return {};
    EXPECT_EQ(d.readingText.substr(d.readingText.size() - 2), "\r\n");
    // The number starts after the code and comma and stops before CR LF. "DCV, 1.234E-1\r\n" has
    // 15 characters, so this takes the 9 characters " 1.234E-1", which strtod reads as 0.1234
    // after skipping the space.
    const std::string number = d.readingText.substr(4, d.readingText.size() - 6);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // end must reach the terminator, so any trailing character that is not part of the number
    // fails the check.
    EXPECT_EQ(*end, '\0') << "not a number: [" << number << "] from " << d.displayText;
    return {d.readingText.substr(0, 3), value};
}

// One count in the last shown place, ten to the unit's exponent minus the decimals. For example,
// three decimals on a unit of exponent 0 give a step of 0.001.
double resolution(MeterRange r)
{
    return std::pow(10.0, unitExponent(r.unit) - r.decimals);
}

TEST(FrameEncoder, EveryRangeOfEveryUnitReadsBack)
{
    for (DisplayUnit unit : allDisplayUnits()) {
        ASSERT_FALSE(rangesOf(unit).empty()) << unitCodeOf(unit);
        for (MeterRange range : rangesOf(unit)) {
            SCOPED_TRACE(rangeName(range));
            const double step = resolution(range);
            // Values within 3999 counts, values a tenth of a count either side of a half to test
            // rounding, fractions of a count that must round to zero, and negatives.
            const double samples[] = {0,
                                      step,
                                      17 * step,
                                      1234 * step,
                                      3999 * step,
                                      2345.4 * step,
                                      2345.6 * step,
                                      0.3 * step,
                                      -1234 * step,
                                      -3999 * step,
                                      -0.4 * step};
            for (double value : samples) {
                SCOPED_TRACE(value);
                const auto encoded = encodeReading(range, value);
                ASSERT_TRUE(encoded.has_value());
                EXPECT_FALSE(encoded->overRange);
                const ReadBack back = readBack(encoded->frame);
                EXPECT_EQ(back.function, functionCodeOf(unit));
                EXPECT_EQ(back.value, encoded->shownValue) << encoded->display;
                // Unsigned functions show the magnitude, so the error is measured against the
                // absolute value. The tolerance is half a count, with a relative margin for
                // floating-point error.
                const double meant = isSigned(unit) ? value : std::abs(value);
                EXPECT_LE(std::abs(encoded->shownValue - meant), step / 2 * (1 + 1e-9));
                // A negative value that rounds to zero, such as -0.4 counts, must show as positive
                // zero.
                EXPECT_FALSE(std::signbit(encoded->shownValue) && encoded->shownValue == 0);
            }
        }
    }
}

TEST(FrameEncoder, OverRangeShowsTheLDisplayAndReadsAsOverload)
{
    for (DisplayUnit unit : allDisplayUnits()) {
        for (MeterRange range : rangesOf(unit)) {
            SCOPED_TRACE(rangeName(range));
            const double step = resolution(range);
            // 3999.7 counts rounds to 4000, one past what four digits show; the other two are far
            // over, and one of them is negative.
            for (double value : {3999.7 * step, 100000 * step, -5000 * step}) {
                const auto encoded = encodeReading(range, value);
                ASSERT_TRUE(encoded.has_value());
                EXPECT_TRUE(encoded->overRange);
                // Digit 3 shows L: segments D, E, F.
                EXPECT_EQ(encoded->frame[5] & 0x07, 0x06);
                // frame[5] is byte 6, and only its low three bits are compared, so a point in bit
                // 3 may still be lit; byte 7 is compared whole.
                EXPECT_EQ(encoded->frame[6], 0x78);
                const ReadBack back = readBack(encoded->frame);
                EXPECT_EQ(back.function, functionCodeOf(unit));
                EXPECT_EQ(back.value, encoded->shownValue);
                // The decoded overload is kOverloadCount counts of the range's step, negated only
                // for a signed unit given a negative value.
                const double overload = kOverloadCount * step;
                const bool negative = isSigned(unit) && value < 0;
                EXPECT_NEAR(encoded->shownValue, negative ? -overload : overload, step * 1e-6);
            }
        }
    }
}

TEST(FrameEncoder, KnownFrames)
{
    // The millivolt range of DC volts: 123.4 mV, and a negative 1.234 V on the 4 V range.
    const auto mv = encodeReading({DisplayUnit::DCmV, 1}, 0.1234);
    ASSERT_TRUE(mv);
    EXPECT_EQ(mv->display, " 123.4");
    // 123.4 mV reads back in volts, as 1.234 with exponent -1.
    EXPECT_EQ(decodeFrame({mv->frame.data(), 14, 0}).readingText, "DCV, 1.234E-1\r\n");

    const auto v = encodeReading({DisplayUnit::DCV, 3}, -1.2341);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->display, "-1.234");
    // Byte 1 at 0x10 and byte 13 at 0xD4 are the annunciator values that the decoder's unit table
    // maps to DCV.
    EXPECT_EQ(v->frame[0], 0x10);
    EXPECT_EQ(v->frame[12], 0xD4);

    // Leading zeros are shown so that digit 1 is never blank.
    const auto small = encodeReading({DisplayUnit::DCmA, 2}, 0.5);
    ASSERT_TRUE(small);
    // 0.5 mA with two decimals is 50 counts, padded to " 00.50".
    EXPECT_EQ(small->display, " 00.50");

    // Unsigned functions show the magnitude without a minus sign.
    const auto ac = encodeReading({DisplayUnit::ACV, 1}, -100.04);
    ASSERT_TRUE(ac);
    EXPECT_EQ(ac->display, " 100.0");
    // -100.04 rounds to 100.0 at one decimal, and the sign is dropped.
    EXPECT_EQ(ac->shownValue, 100.0);
}

TEST(FrameEncoder, RejectsRangesTheDecoderCannotReadAndNonFiniteValues)
{
    // Hertz without a point and microampere with three decimals read back wrong.
    EXPECT_FALSE(encodeReading({DisplayUnit::Hz, 0}, 1));
    EXPECT_FALSE(encodeReading({DisplayUnit::DCuA, 3}, 1));
    EXPECT_FALSE(encodeReading({DisplayUnit::DCV, 3}, std::nan("")));
    EXPECT_FALSE(encodeReading({DisplayUnit::DCV, 3}, std::numeric_limits<double>::infinity()));
}

TEST(FrameEncoder, AutoRangePicksTheFinestRangeThatShowsTheValue)
{
    struct Case
    {
        const char* function;
        double value;
        const char* range;
    };
    // 399.94 V is 3999 counts on DCV:1 and fits there, while 399.96 rounds to 4000 counts and
    // falls to DCV:0. -0.5 V would be 5000 counts on DCmV:1, so DCV:3 is chosen. autoRange takes a
    // ReadingText function code, not a unit code.
    const Case cases[] = {
        {"DCV", 0.1234, "DCmV:1"}, {"DCV", -0.5, "DCV:3"},   {"DCV", 12.3, "DCV:2"},
        {"DCV", 399.94, "DCV:1"},  {"DCV", 399.96, "DCV:0"}, {"DCV", 9000, "DCV:0"},
        {"OHM", 150, "OM:1"},      {"OHM", 2200, "kOM:3"},   {"OHM", 4.7e6, "MOM:2"},
        {"CAP", 47, "nF:1"},       {"CAP", 470, "uF:3"},     {"FRQ", 50, "Hz:1"},
        {"FRQ", 1.5e6, "MHz:3"},   {"DmA", 250, "DCmA:1"},   {"DuA", 1500, "DCuA:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.value));
        const auto r = autoRange(c.function, c.value);
        ASSERT_TRUE(r);
        EXPECT_EQ(rangeName(*r), c.range);
    }
    EXPECT_FALSE(autoRange("XYZ", 1));
}

TEST(FrameEncoder, RangeNamesRoundTrip)
{
    // Names take the form unit code, colon, decimals, as in "DCmV:1".
    for (DisplayUnit unit : allDisplayUnits())
        for (MeterRange range : rangesOf(unit))
            EXPECT_EQ(parseRange(rangeName(range)), range);
    EXPECT_FALSE(parseRange("DCV"));
    EXPECT_FALSE(parseRange("DCV:9"));
    // "Hz:0" is refused here just as the encoder refuses that range.
    EXPECT_FALSE(parseRange("Hz:0"));
    EXPECT_FALSE(parseRange("XX:1"));
    EXPECT_FALSE(parseRange("DCV:1x"));
}

} // namespace
} // namespace quorvel
