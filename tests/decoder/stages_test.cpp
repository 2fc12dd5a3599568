// Digits, sign, points, the over-range display and the DisplayText, and the failures.
#include "frame_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using test::decodeBytes;
using test::decodeFrame14;
using test::frameOf;
using test::toVector;

// Digit bytes 2..9 with the annunciators of plain DC volts, so the DisplayText shows the digits.
std::vector<std::uint8_t> voltFrame(std::array<std::uint8_t, 8> digitBytes)
{
    std::vector<std::uint8_t> f{0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0};
    std::copy(digitBytes.begin(), digitBytes.end(), f.begin() + 1);
    return f;
}

TEST(Stages, WorkedFrameGivesDigitTextsAndUnit)
{
    const auto d = decodeBytes(
        {0x10, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F, 0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0});
    ASSERT_EQ(d.error, DecodeError::None);
    EXPECT_EQ(d.unitCode, "DCV");
    EXPECT_EQ(d.displayText, "-1.234DCV");
    EXPECT_EQ(d.readingText, "DCV,-1.234E+0\r\n");
}

TEST(Stages, DigitOneWithSignTable)
{
    // (byte 3, byte 2) pairs of the ten shapes, with the sign dark and lit.
    struct Row
    {
        std::uint8_t b3, b2;
        const char* text;
    };
    const Row rows[] = {
        {0x3D, 0x2F, "-0"}, {0x3D, 0x27, " 0"}, {0x35, 0x28, "-1"}, {0x35, 0x20, " 1"},
        {0x3B, 0x2D, "-2"}, {0x3B, 0x25, " 2"}, {0x3F, 0x29, "-3"}, {0x3F, 0x21, " 3"},
        {0x37, 0x2A, "-4"}, {0x37, 0x22, " 4"}, {0x3E, 0x2B, "-5"}, {0x3E, 0x23, " 5"},
        {0x3E, 0x2F, "-6"}, {0x3E, 0x27, " 6"}, {0x35, 0x29, "-7"}, {0x35, 0x21, " 7"},
        {0x3F, 0x2F, "-8"}, {0x3F, 0x27, " 8"}, {0x3F, 0x2B, "-9"}, {0x3F, 0x23, " 9"},
        {0x30, 0x28, ""}, // the sign alone over a blank digit: nothing, sign included
        {0x30, 0x20, ""}, // blank
        {0x3D, 0x17, ""}, // wrong position in the high nibble matches nothing
    };
    for (const Row& r : rows) {
        // Digits 2..4 blank so the DisplayText is digit text 1 followed by the unit.
        const auto d = decodeBytes(voltFrame({r.b2, r.b3, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90}));
        ASSERT_EQ(d.error, DecodeError::None);
        EXPECT_EQ(d.displayText, std::string(r.text) + "DCV") << int(r.b3) << "/" << int(r.b2);
    }
}

TEST(Stages, DecodeDigitTable)
{
    const char* shapes = "0123456789";
    // (first, second) from the segment code; the point in bit 3 of the first byte.
    const std::uint8_t first[] = {0x7, 0x0, 0x5, 0x1, 0x2, 0x3, 0x7, 0x1, 0x7, 0x3};
    const std::uint8_t second[] = {0xD, 0x5, 0xB, 0xF, 0x7, 0xE, 0xE, 0x5, 0xF, 0xF};
    for (int i = 0; i < 10; ++i) {
        const std::string digit(1, shapes[i]);
        const auto a = static_cast<std::uint8_t>(0x40 | first[i]);
        const auto b = static_cast<std::uint8_t>(0x50 | second[i]);
        EXPECT_EQ(decodeDigit(a, b), digit);
        EXPECT_EQ(decodeDigit(static_cast<std::uint8_t>(a | 0x8), b), "." + digit);
    }
    EXPECT_EQ(decodeDigit(0x40, 0x50), "");  // blank
    EXPECT_EQ(decodeDigit(0x48, 0x50), "");  // point over a blank digit is lost
    EXPECT_EQ(decodeDigit(0x46, 0x58), "");  // L is no digit here
    EXPECT_EQ(decodeDigit(0x47, 0x6D), "");  // whole-byte comparison
    EXPECT_EQ(decodeDigit(0x07, 0x0D), "");
}

TEST(Stages, DigitsTwoToFourAndPoints)
{
    struct Row
    {
        const char* display;
        const char* expected;
    };
    const Row rows[] = {
        {" 1234", " 1234DCV"},   {"-1.234", "-1.234DCV"}, {" 12.34", " 12.34DCV"},
        {" 123.4", " 123.4DCV"}, {"  234", "234DCV"},     {" 1 34", " 134DCV"},
        {" 0.000", " 0.000DCV"}, {"-9.999", "-9.999DCV"}, {" 1. 34", " 134DCV"},
    };
    for (const Row& r : rows) {
        const auto d = decodeFrame14(frameOf(r.display, {Annunciator::Volt}));
        ASSERT_EQ(d.error, DecodeError::None) << r.display;
        EXPECT_EQ(d.displayText, r.expected) << r.display;
    }
}

TEST(Stages, OverloadSubstitution)
{
    struct Row
    {
        std::array<std::uint8_t, 8> bytes; // bytes 2..9
        const char* expected;
    };
    const Row rows[] = {
        // digit 1 blank, ".0", L, blank
        {{0x20, 0x30, 0x4F, 0x5D, 0x66, 0x78, 0x80, 0x90}, " 4.050DCV"},
        // the same with the point before the L
        {{0x20, 0x30, 0x4F, 0x5D, 0x6E, 0x78, 0x80, 0x90}, " 4.0.50DCV"},
        // minus lit, no points, point before digit 4
        {{0x28, 0x30, 0x40, 0x50, 0x66, 0x78, 0x88, 0x90}, "-405.0DCV"},
        // byte 6 = 0x67: not an L, and no digit either
        {{0x20, 0x35, 0x40, 0x55, 0x67, 0x78, 0x80, 0x90}, " 11DCV"},
    };
    for (const Row& r : rows) {
        const auto d = decodeBytes(voltFrame(r.bytes));
        ASSERT_EQ(d.error, DecodeError::None);
        EXPECT_EQ(d.displayText, r.expected);
    }
    // The over-range display is normalised like any other reading.
    EXPECT_EQ(decodeBytes(voltFrame(rows[0].bytes)).readingText, "DCV, 4.050E+0\r\n");
}

TEST(Stages, ByteFourteenAndLengthThirteenChangeNothing)
{
    const auto frame = toVector(frameOf("-1.234", {Annunciator::Volt}));
    const auto reference = decodeBytes(frame);
    ASSERT_EQ(reference.error, DecodeError::None);
    for (int b14 : {0x00, 0xE0, 0xEF, 0xFF, 0x10}) {
        auto f = frame;
        f[13] = static_cast<std::uint8_t>(b14);
        EXPECT_EQ(decodeBytes(f).readingText, reference.readingText);
    }
    // Exactly 13 bytes on the heap: a read of element 13 would leave the allocation
    // (the sanitizer build catches it).
    auto thirteen = std::make_unique<std::uint8_t[]>(13);
    std::copy_n(frame.begin(), 13, thirteen.get());
    const auto d = decodeFrame({thirteen.get(), 13, 0});
    EXPECT_EQ(d.error, DecodeError::None);
    EXPECT_EQ(d.readingText, reference.readingText);
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 13, thirteen.get()));
}

TEST(Stages, Failures)
{
    const auto good = toVector(frameOf(" 1.234", {Annunciator::Volt}));
    auto withByte = [&](int byteNumber, std::uint8_t v) {
        auto f = good;
        f[static_cast<std::size_t>(byteNumber - 1)] = v;
        return f;
    };
    struct Row
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int64_t lowerBound;
        DecodeError expected;
    };
    const Row rows[] = {
        {"12 elements", {good.begin(), good.begin() + 12}, 0, DecodeError::SubscriptOutOfRange},
        {"empty", {}, 0, DecodeError::SubscriptOutOfRange},
        {"byte 6 = 0x1F", withByte(6, 0x1F), 0, DecodeError::Overflow},
        {"byte 7 = 0x00", withByte(7, 0x00), 0, DecodeError::Overflow},
        {"byte 8 = 0x3F", withByte(8, 0x3F), 0, DecodeError::Overflow},
        {"byte 9 = 0x10", withByte(9, 0x10), 0, DecodeError::Overflow},
        {"byte 4 = 0x00 is no digit", withByte(4, 0x00), 0, DecodeError::None},
        // Reading order: element 5 is range-checked before element 6 is read ...
        {"overflow before a missing element", {0x10, 0x20, 0x30, 0x40, 0x50, 0x10}, 0,
         DecodeError::Overflow},
        // ... and a missing element 5 comes before any check of it.
        {"missing before overflow", {0x10, 0x20, 0x30, 0x40, 0x50}, 0,
         DecodeError::SubscriptOutOfRange},
        // Lower bound 1: element 0 is missing, and DC volts reads it for AC/DC.
        {"lower bound 1, volts", {good.begin() + 1, good.end()}, 1,
         DecodeError::SubscriptOutOfRange},
        // Element 0 is never read when no voltage or current test holds.
        {"lower bound 1, ohms", toVector(frameOf(" 1.234", {Annunciator::Ohm, Annunciator::Kilo})),
         1, DecodeError::None},
        {"lower bound -1", good, -1, DecodeError::None},
    };
    for (const Row& r : rows) {
        const auto before = r.bytes;
        const auto d = decodeBytes(r.bytes, r.lowerBound);
        EXPECT_EQ(d.error, r.expected) << r.what;
        if (r.expected != DecodeError::None) {
            EXPECT_EQ(d.readingText, "") << r.what;
        }
        EXPECT_EQ(r.bytes, before) << r.what;
    }
    EXPECT_EQ(decodeFrame({nullptr, 14, 0}).error, DecodeError::SubscriptOutOfRange);
    EXPECT_EQ(describe(DecodeError::Overflow), "overflow");
    EXPECT_EQ(describe(DecodeError::SubscriptOutOfRange), "subscript out of range");
}

TEST(Stages, LowerBoundOneReadsOneByteOff)
{
    // The caller's bytes sit at elements 1..14, so "byte 3" is read from the caller's byte 2.
    const auto f = toVector(frameOf(" 1.234", {Annunciator::Ohm, Annunciator::Kilo}));
    const auto d = decodeBytes(f, 1);
    ASSERT_EQ(d.error, DecodeError::None);
    EXPECT_NE(d.displayText, decodeBytes(f).displayText);
}

} // namespace
} // namespace quorvel
