/*
 * Table-driven tests for the number texts. generalText writes plain notation for ordinary
 * magnitudes and mantissa-with-exponent form for very large or small ones, rounded to 15
 * significant digits, and generalTextSingle does the same with 7. lenientNumber reads the longest
 * leading number and gives 0 when there is none. strictNumber accepts a whole trimmed number,
 * thousands commas included, and otherwise gives nothing. roundHalfEvenToInt16 rounds ties to the
 * even neighbour and refuses values beyond int16.
 */
#include "text/number_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pelmora {
namespace {

TEST(GeneralText, DoublePrecision)
{
    struct Row
    {
        double value;
        const char* text;
    };
    // The rows show 15 significant digits (1/3 gives fifteen 3s, 2/3 ends in 7) and switch to an
    // exponent of at least two signed digits at 1E+15 and below 0.0001: 0.00009999 gives
    // 9.999E-05, while 0.000099999999999999999 rounds to 0.0001 and stays plain. -0.0 prints as
    // "0".
    const Row rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {3, "3"},
        {12.5, "12.5"},
        {-12.34, "-12.34"},
        {1234, "1234"},
        {3.0 / 3600 / 1000, "8.33333333333333E-07"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00009999, "9.999E-05"},
        {0.000099999999999999999, "0.0001"}, // rounds up into plain notation
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {999999999999999.9, "1E+15"},
        {-1e15, "-1E+15"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e100, "1E+100"},
        {1e-100, "1E-100"},
        {1234.5, "1234.5"},
        {100, "100"},
        {-6, "-6"},
        {29, "29"},
        {-0.5, "-0.5"},
        {1.5, "1.5"},
    };
    // The value is streamed on failure so the failing row can be identified.
    for (const Row& r : rows)
        EXPECT_EQ(generalText(r.value), r.text) << r.value;
}

TEST(GeneralText, SinglePrecision)
{
    struct Row
    {
        float value;
        const char* text;
    };
    // Seven significant digits: 12345678 gives 1.234568E+07, 9999999 stays plain while 1e7F
    // switches to exponent, and (15 + 16.12) / 2 in float still prints 15.56.
    const Row rows[] = {
        {0.0F, "0"},
        {3.0F, "3"},
        {1.2345678E-05F, "1.234568E-05"},
        {16.12F, "16.12"},
        {15.0F + 16.12F, "31.12"},
        {(15.0F + 16.12F) / 2.0F, "15.56"},
        {9999999.0F, "9999999"},
        {1e7F, "1E+07"},
        {-1e7F, "-1E+07"},
        {12345678.0F, "1.234568E+07"},
        {0.0001F, "0.0001"},
        {-0.1F, "-0.1"},
        {1.0F / 3.0F, "0.3333333"},
        {0.3F, "0.3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(generalTextSingle(r.value), r.text) << r.value;
}

TEST(GeneralText, NotANumber)
{
    // NaN and the infinities are written as words.
    EXPECT_EQ(generalText(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(generalText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(NumberReading, Lenient)
{
    struct Row
    {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot extend the number and skips leading blanks:
    // "2E+" keeps 2, "1,000" stops at the comma giving 1, "3 4" gives 3, text with no digits gives
    // 0, and 1E-400 underflows to 0.
    const Row rows[] = {
        {"", 0},
        {"abc", 0},
        {" 12abc", 12},
        {"12", 12},
        {"-3.5", -3.5},
        {"+7", 7},
        {"  \t-0.25x", -0.25},
        {".5", 0.5},
        {"5.", 5},
        {"1.234568E-05", 1.234568E-05},
        {"8.33333333333333E-07", 8.33333333333333E-07},
        {"1e3", 1000},
        {"2E", 2},
        {"2E+", 2},
        {"2Ex", 2},
        {"1,000", 1},
        {"-", 0},
        {".", 0},
        {"-.", 0},
        {"3 4", 3},
        {"600", 600},
        {"1E-400", 0},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(lenientNumber(r.text), r.value) << '"' << r.text << '"';
    // Overflow gives infinity, while strictNumber refuses the same text.
    EXPECT_TRUE(std::isinf(lenientNumber("1E999")));
}

TEST(NumberReading, Strict)
{
    struct Row
    {
        const char* text;
        std::optional<double> value;
    };
    // Blanks and CR LF around the number are trimmed, but anything else after it is refused;
    // commas count only as thousands separators ("1,000" passes, ",5" and "1," do not); an
    // exponent needs digits; hex, inf and nan are refused.
    const Row rows[] = {
        {"1", 1},
        {"15", 15},
        {"2.5", 2.5},
        {" 12 ", 12},
        {"1,000", 1000},
        {"1,000.5", 1000.5},
        {"-3", -3},
        {"+3", 3},
        {".5", 0.5},
        {"5.", 5},
        {" 1.234E+3\r\n", 1234},
        {"-1.234E+1\r\n", -12.34},
        {" 0.470E+3\r\n", 470},
        {"1e3", 1000},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"\r\n", std::nullopt},
        {"abc", std::nullopt},
        {"2.5x", std::nullopt},
        {"1..23E+3", std::nullopt},
        {"1.2.4E-1", std::nullopt},
        {"23.4DCE+3", std::nullopt},
        {"1E", std::nullopt},
        {"1E+", std::nullopt},
        {",5", std::nullopt},
        {"1,", std::nullopt},
        {"1 2", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1E999", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    // Compares optionals, so a nullopt row expects the text to be refused.
    for (const Row& r : rows)
        EXPECT_EQ(strictNumber(r.text), r.value) << '"' << r.text << '"';
}

TEST(NumberReading, RoundHalfEven)
{
    // Ties go to the even neighbour: 2.5 to 2, 3.5 to 4, -1.5 to -2, and -0.5 to 0.
    EXPECT_EQ(roundHalfEvenToInt16(2.5), 2);
    EXPECT_EQ(roundHalfEvenToInt16(3.5), 4);
    EXPECT_EQ(roundHalfEvenToInt16(15.2), 15);
    EXPECT_EQ(roundHalfEvenToInt16(-0.5), 0);
    EXPECT_EQ(roundHalfEvenToInt16(-1.5), -2);
    EXPECT_EQ(roundHalfEvenToInt16(32767.4), 32767);
    // 32767.5 would round to 32768, one past the int16 maximum, so nothing is returned; -32768.5
    // rounds to the even -32768, which is in range.
    EXPECT_EQ(roundHalfEvenToInt16(32767.5), std::nullopt);
    EXPECT_EQ(roundHalfEvenToInt16(-32768.5), -32768);
    EXPECT_EQ(roundHalfEvenToInt16(std::nan("")), std::nullopt);
}

} // namespace
} // namespace pelmora
