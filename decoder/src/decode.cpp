#include "quorvel/decode.h"

#include <array>

namespace quorvel {
namespace {

// Element access by absolute number; a missing element is the subscript error.
class Elements
{
public:
    explicit Elements(ByteElements e) : e_(e) {}

    bool read(std::int64_t element, std::uint8_t& value) const noexcept
    {
        if (e_.data == nullptr)
            return false;
        const std::int64_t index = element - e_.lowerBound;
        if (element < e_.lowerBound || static_cast<std::uint64_t>(index) >= e_.count)
            return false;
        value = e_.data[index];
        return true;
    }

private:
    ByteElements e_;
};

// Digit 1 with its sign, compared as whole byte values (byte 3, byte 2) in this order.
struct SignDigitPair
{
    std::uint8_t byte3;
    std::uint8_t byte2;
    std::string_view text;
};
constexpr std::array<SignDigitPair, 20> kDigit1{{
    {0x3D, 0x2F, "-0"}, {0x3D, 0x27, " 0"}, {0x35, 0x28, "-1"}, {0x35, 0x20, " 1"},
    {0x3B, 0x2D, "-2"}, {0x3B, 0x25, " 2"}, {0x3F, 0x29, "-3"}, {0x3F, 0x21, " 3"},
    {0x37, 0x2A, "-4"}, {0x37, 0x22, " 4"}, {0x3E, 0x2B, "-5"}, {0x3E, 0x23, " 5"},
    {0x3E, 0x2F, "-6"}, {0x3E, 0x27, " 6"}, {0x35, 0x29, "-7"}, {0x35, 0x21, " 7"},
    {0x3F, 0x2F, "-8"}, {0x3F, 0x27, " 8"}, {0x3F, 0x2B, "-9"}, {0x3F, 0x23, " 9"},
}};

struct DigitPair
{
    std::uint8_t first;
    std::uint8_t second;
    std::string_view text;
};
constexpr std::array<DigitPair, 20> kDigits{{
    {0x4F, 0x5D, ".0"}, {0x47, 0x5D, "0"}, {0x48, 0x55, ".1"}, {0x40, 0x55, "1"},
    {0x4D, 0x5B, ".2"}, {0x45, 0x5B, "2"}, {0x49, 0x5F, ".3"}, {0x41, 0x5F, "3"},
    {0x4A, 0x57, ".4"}, {0x42, 0x57, "4"}, {0x4B, 0x5E, ".5"}, {0x43, 0x5E, "5"},
    {0x4F, 0x5E, ".6"}, {0x47, 0x5E, "6"}, {0x49, 0x55, ".7"}, {0x41, 0x55, "7"},
    {0x4F, 0x5F, ".8"}, {0x47, 0x5F, "8"}, {0x4B, 0x5F, ".9"}, {0x43, 0x5F, "9"},
}};

// The byte handed to the digit operation: a 16-bit signed difference range-checked
// into a byte. Bytes below the subtrahend are the overflow error.
bool toDigitByte(std::uint8_t received, int subtrahend, std::uint8_t& out) noexcept
{
    const int difference = static_cast<int>(received) - subtrahend;
    if (difference < 0 || difference > 0xFF)
        return false;
    out = static_cast<std::uint8_t>(difference);
    return true;
}

// Stage 4: the 22 annunciator tests, all of them, in order; the last one that holds wins.
// Byte 1 is read only inside a voltage or current test whose conditions have held.
bool recogniseUnit(const Elements& in, std::string& unit)
{
    std::uint8_t b10 = 0, b11 = 0, b12 = 0, b13 = 0;
    // Test 1 reads bytes 13 and 11 first; an array ending before element 12 fails there.
    if (!in.read(12, b13) || !in.read(10, b11) || !in.read(9, b10) || !in.read(11, b12))
        return false;

    bool ok = true;
    auto acdc = [&](std::string_view ac, std::string_view dc) {
        std::uint8_t b1 = 0;
        if (!in.read(0, b1)) {
            ok = false;
            return;
        }
        unit = b1 >= 0x18 ? ac : dc;
    };

    // Voltage (tests 1-4).
    for (std::uint8_t volt : {std::uint8_t{0xD4}, std::uint8_t{0xD5}}) {
        if (b13 == volt && b11 == 0xB8) {
            acdc("ACmV", "DCmV");
            if (!ok)
                return false;
        }
    }
    for (std::uint8_t volt : {std::uint8_t{0xD4}, std::uint8_t{0xD5}}) {
        if (b13 == volt && b11 == 0xB0) {
            if (b10 == 0xA1)
                unit = "DIO";
            else
                acdc("ACV", "DCV");
            if (!ok)
                return false;
        }
    }
    // Resistance (tests 5-7).
    const bool ohm = b12 >= 0xC4 && b12 < 0xC8;
    if (ohm)
        unit = b11 == 0xB1 ? "BUZ" : "OM";
    if (ohm && b10 == 0xA2)
        unit = "kOM";
    if (ohm && b11 == 0xB2)
        unit = "MOM";
    // Capacitance (tests 8-9).
    if (b12 >= 0xC8 && b10 == 0xA4)
        unit = "nF";
    if (b12 >= 0xC8 && b10 == 0xA8)
        unit = "uF";
    // Frequency (tests 10-15), once with bit 0 of byte 13 dark and once lit.
    for (std::uint8_t hz : {std::uint8_t{0xD2}, std::uint8_t{0xD3}}) {
        if (b13 == hz && b11 >= 0xB0 && b10 >= 0xA0)
            unit = "Hz";
        if (b13 == hz && b11 >= 0xB0 && b10 >= 0xA2)
            unit = "kHz";
        if (b13 == hz && b11 >= 0xB2 && b10 >= 0xA0)
            unit = "MHz";
    }
    // Percent (test 16).
    if (b11 == 0xB4)
        unit = "%";
    // Current (tests 17-22).
    const std::uint8_t amp[2] = {0xD8, 0xD9};
    for (std::uint8_t a : amp) {
        if (b13 == a && b11 >= 0xB0)
            acdc("ACA", "DCA");
        if (!ok)
            return false;
    }
    for (std::uint8_t a : amp) {
        if (b13 == a && b11 >= 0xB8)
            acdc("ACmA", "DCmA");
        if (!ok)
            return false;
    }
    for (std::uint8_t a : amp) {
        if (b13 == a && b10 >= 0xA8)
            acdc("ACuA", "DCuA");
        if (!ok)
            return false;
    }
    return true;
}

// VB-style Mid$: characters start..start+length-1 (1-based); past the end gives fewer or none.
void appendMid(std::string& out, std::string_view s, std::size_t start, std::size_t length)
{
    if (start > s.size())
        return;
    out.append(s.substr(start - 1, length));
}

enum class Template : std::uint8_t { S3, U3, S3P, U3P, S4, U4, S5, U5, S0, U0 };

void appendMantissa(std::string& out, std::string_view s, Template t)
{
    switch (t) {
    case Template::S3:
        appendMid(out, s, 1, 6);
        return;
    case Template::U3:
        appendMid(out, s, 2, 5);
        return;
    case Template::S3P:
        appendMid(out, s, 1, 2);
        out += '.';
        appendMid(out, s, 4, 3);
        return;
    case Template::U3P:
        appendMid(out, s, 2, 1);
        out += '.';
        appendMid(out, s, 4, 3);
        return;
    case Template::S4:
        appendMid(out, s, 1, 2);
        out += '.';
        appendMid(out, s, 3, 1);
        appendMid(out, s, 5, 2);
        return;
    case Template::U4:
        appendMid(out, s, 2, 1);
        out += '.';
        appendMid(out, s, 3, 1);
        appendMid(out, s, 5, 2);
        return;
    case Template::S5:
        appendMid(out, s, 1, 2);
        out += '.';
        appendMid(out, s, 3, 2);
        appendMid(out, s, 6, 1);
        return;
    case Template::U5:
        appendMid(out, s, 2, 1);
        out += '.';
        appendMid(out, s, 3, 2);
        appendMid(out, s, 6, 1);
        return;
    case Template::S0:
        appendMid(out, s, 1, 2);
        out += '.';
        appendMid(out, s, 3, 3);
        return;
    case Template::U0:
        appendMid(out, s, 2, 1);
        out += '.';
        appendMid(out, s, 3, 3);
        return;
    }
}

// One case of a normalization row: the point position it applies to (0 = "other"/"any").
struct Case
{
    int p; // 3, 4 or 5; 0 takes every other value
    Template t;
    std::string_view exponent;
};

struct Row
{
    std::string_view prefix;
    std::array<Case, 4> cases;
    int caseCount;
};

// Rows 1..21 of the normalization in table order; the conditions are evaluated in normalize().
constexpr std::array<Row, 21> kRows{{
    /* 1 DCmV */ {"DCV,", {{{0, Template::S5, "E-1"}}}, 1},
    /* 2 ACmV */ {"ACV, ", {{{0, Template::U5, "E-1"}}}, 1},
    /* 3 DCV  */
    {"DCV,",
     {{{3, Template::S3, "E+0"}, {4, Template::S4, "E+1"}, {5, Template::S5, "E+2"},
       {0, Template::S0, "E+3"}}},
     4},
    /* 4 ACV  */
    {"ACV, ",
     {{{3, Template::U3, "E+0"}, {4, Template::U4, "E+1"}, {5, Template::U5, "E+2"},
       {0, Template::U0, "E+3"}}},
     4},
    /* 5 OM   */ {"OHM, ", {{{0, Template::U5, "E+2"}}}, 1},
    /* 6 kOM  */
    {"OHM, ", {{{3, Template::U3, "E+3"}, {4, Template::U4, "E+4"}, {0, Template::U5, "E+5"}}}, 3},
    /* 7 MOM  */ {"OHM, ", {{{3, Template::U3, "E+6"}, {0, Template::U4, "E+7"}}}, 2},
    /* 8 DIO  */ {"DIO,", {{{0, Template::S3, "E+0"}}}, 1},
    /* 9 BUZ  */ {"BUZ, ", {{{0, Template::U5, "E+2"}}}, 1},
    /* 10 nF  */
    {"CAP, ", {{{3, Template::U3, "E+0"}, {4, Template::U4, "E+1"}, {0, Template::U5, "E+2"}}}, 3},
    /* 11 uF  */
    {"CAP, ", {{{3, Template::U3, "E+3"}, {4, Template::U4, "E+4"}, {0, Template::U5, "E+5"}}}, 3},
    /* 12 %   */ {"%dt, ", {{{0, Template::U5, "E+2"}}}, 1},
    /* 13 Hz  */
    {"FRQ, ", {{{3, Template::U3, "E+0"}, {4, Template::U4, "E+1"}, {0, Template::U5, "E+2"}}}, 3},
    /* 14 kHz */
    {"FRQ, ", {{{3, Template::U3, "E+3"}, {4, Template::U4, "E+4"}, {0, Template::U5, "E+5"}}}, 3},
    /* 15 MHz */ {"FRQ, ", {{{0, Template::U3, "E+6"}}}, 1},
    /* 16 DCA */ {"DCA,", {{{3, Template::S3P, "E+0"}, {0, Template::S4, "E+1"}}}, 2},
    /* 17 ACA */ {"ACA, ", {{{3, Template::U3P, "E+0"}, {0, Template::U4, "E+1"}}}, 2},
    /* 18 DCmA*/ {"DmA,", {{{4, Template::S4, "E+1"}, {0, Template::S5, "E+2"}}}, 2},
    /* 19 ACmA*/ {"AmA, ", {{{4, Template::U4, "E+1"}, {0, Template::U5, "E+2"}}}, 2},
    /* 20 DCuA*/ {"DuA,", {{{5, Template::S5, "E+2"}, {0, Template::S0, "E+3"}}}, 2},
    /* 21 ACuA*/ {"AuA, ", {{{5, Template::U5, "E+2"}, {0, Template::U0, "E+3"}}}, 2},
}};

// The first row whose condition holds, or -1. Rows 5 and 13 make all three of their
// searches before deciding, so "OM" never matches inside "kOM" or "MOM" (likewise "Hz").
int selectRow(std::string_view s)
{
    auto has = [s](std::string_view needle) { return s.find(needle) != std::string_view::npos; };
    if (has("DCmV"))
        return 0;
    if (has("ACmV"))
        return 1;
    if (has("DCV"))
        return 2;
    if (has("ACV"))
        return 3;
    {
        const bool kilo = has("kOM"), plain = has("OM"), mega = has("MOM");
        if (plain && !kilo && !mega)
            return 4;
    }
    if (has("kOM"))
        return 5;
    if (has("MOM"))
        return 6;
    if (has("DIO"))
        return 7;
    if (has("BUZ"))
        return 8;
    if (has("nF"))
        return 9;
    if (has("uF"))
        return 10;
    if (has("%"))
        return 11;
    {
        const bool kilo = has("kHz"), plain = has("Hz"), mega = has("MHz");
        if (plain && !kilo && !mega)
            return 12;
    }
    if (has("kHz"))
        return 13;
    if (has("MHz"))
        return 14;
    if (has("DCA"))
        return 15;
    if (has("ACA"))
        return 16;
    if (has("DCmA"))
        return 17;
    if (has("ACmA"))
        return 18;
    if (has("DCuA"))
        return 19;
    if (has("ACuA"))
        return 20;
    return -1;
}

} // namespace

std::string_view decodeDigit(std::uint8_t first, std::uint8_t second) noexcept
{
    for (const DigitPair& d : kDigits) {
        if (first == d.first && second == d.second)
            return d.text;
    }
    return {};
}

namespace {

std::string normalizeRow(std::string_view s, int row)
{
    std::string out;
    if (row >= 0) {
        const std::size_t dot = s.find('.');
        const int p = dot == std::string_view::npos ? 0 : static_cast<int>(dot) + 1;
        const Row& r = kRows[static_cast<std::size_t>(row)];
        for (int i = 0; i < r.caseCount; ++i) {
            const Case& c = r.cases[static_cast<std::size_t>(i)];
            if (c.p == 0 || c.p == p) {
                out.append(r.prefix);
                appendMantissa(out, s, c.t);
                out.append(c.exponent);
                break;
            }
        }
    }
    out += "\r\n";
    return out;
}

} // namespace

std::string normalize(std::string_view displayText)
{
    return normalizeRow(displayText, selectRow(displayText));
}

Decoded decodeFrame(ByteElements elements)
{
    Decoded result;
    const Elements in(elements);
    auto fail = [&result](DecodeError e) {
        result.error = e;
        result.displayText.clear();
        result.unitCode.clear();
        return result;
    };

    // Stage 1: sign and digit 1 (byte 3, byte 2).
    std::uint8_t b2 = 0, b3 = 0;
    if (!in.read(2, b3) || !in.read(1, b2))
        return fail(DecodeError::SubscriptOutOfRange);
    std::string_view digit1;
    for (const SignDigitPair& d : kDigit1) {
        if (b3 == d.byte3 && b2 == d.byte2) {
            digit1 = d.text;
            break;
        }
    }

    // Stage 2: digits 2, 3 and 4, read and range-checked in argument order.
    std::uint8_t b4 = 0, b5 = 0, b6 = 0, b7 = 0, b8 = 0, b9 = 0;
    std::uint8_t d3a = 0, d3b = 0, d4a = 0, d4b = 0;
    if (!in.read(3, b4) || !in.read(4, b5))
        return fail(DecodeError::SubscriptOutOfRange);
    std::string_view digit2 = decodeDigit(b4, b5);
    if (!in.read(5, b6))
        return fail(DecodeError::SubscriptOutOfRange);
    if (!toDigitByte(b6, 0x20, d3a))
        return fail(DecodeError::Overflow);
    if (!in.read(6, b7))
        return fail(DecodeError::SubscriptOutOfRange);
    if (!toDigitByte(b7, 0x20, d3b))
        return fail(DecodeError::Overflow);
    std::string_view digit3 = decodeDigit(d3a, d3b);
    if (!in.read(7, b8))
        return fail(DecodeError::SubscriptOutOfRange);
    if (!toDigitByte(b8, 0x40, d4a))
        return fail(DecodeError::Overflow);
    if (!in.read(8, b9))
        return fail(DecodeError::SubscriptOutOfRange);
    if (!toDigitByte(b9, 0x40, d4b))
        return fail(DecodeError::Overflow);
    std::string_view digit4 = decodeDigit(d4a, d4b);

    // Stage 3: an L in digit 3 (with or without its point) is the over-range display 4050.
    if (b7 == 0x78 && (b6 == 0x66 || b6 == 0x6E)) {
        digit1 = b2 < 0x28 ? " 4" : "-4";
        digit2 = b4 >= 0x48 ? ".0" : "0";
        digit3 = b6 >= 0x68 ? ".5" : "5";
        digit4 = b8 >= 0x88 ? ".0" : "0";
    }

    // Stage 4: unit and function.
    if (!recogniseUnit(in, result.unitCode))
        return fail(DecodeError::SubscriptOutOfRange);

    // Stage 5: assembly.
    result.displayText.reserve(12);
    result.displayText.append(digit1).append(digit2).append(digit3).append(digit4);
    result.displayText.append(result.unitCode);

    // Stages 6 and 7. The digit texts hold only blanks, minus signs, digits and points, so
    // every unit search can only succeed inside the UnitCode: searching it alone selects the
    // same row, in a quarter of the characters.
    result.readingText = normalizeRow(result.displayText, selectRow(result.unitCode));
    return result;
}

std::string_view describe(DecodeError error) noexcept
{
    switch (error) {
    case DecodeError::None:
        return "no error";
    case DecodeError::SubscriptOutOfRange:
        return "subscript out of range";
    case DecodeError::Overflow:
        return "overflow";
    }
    return "unknown error";
}

} // namespace quorvel
