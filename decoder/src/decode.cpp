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

// A digit shape: the two bytes it is compared with, as whole values (high nibble included,
// so a byte from another position never matches), and the text it gives.
struct Shape
{
    std::uint8_t x;
    std::uint8_t y;
    std::string_view text;
};
using Shapes = std::array<Shape, 20>;

// The first shape that both bytes match; the empty text when none does.
constexpr std::string_view textOf(const Shapes& shapes, std::uint8_t x, std::uint8_t y) noexcept
{
    for (const Shape& s : shapes) {
        if (x == s.x && y == s.y)
            return s.text;
    }
    return {};
}

// Digit 1 with its sign, on (byte 3, byte 2): the minus sign gives "-" and never a point.
constexpr Shapes kDigit1{{
    {0x3D, 0x2F, "-0"}, {0x3D, 0x27, " 0"}, {0x35, 0x28, "-1"}, {0x35, 0x20, " 1"},
    {0x3B, 0x2D, "-2"}, {0x3B, 0x25, " 2"}, {0x3F, 0x29, "-3"}, {0x3F, 0x21, " 3"},
    {0x37, 0x2A, "-4"}, {0x37, 0x22, " 4"}, {0x3E, 0x2B, "-5"}, {0x3E, 0x23, " 5"},
    {0x3E, 0x2F, "-6"}, {0x3E, 0x27, " 6"}, {0x35, 0x29, "-7"}, {0x35, 0x21, " 7"},
    {0x3F, 0x2F, "-8"}, {0x3F, 0x27, " 8"}, {0x3F, 0x2B, "-9"}, {0x3F, 0x23, " 9"},
}};

// Digits 2 to 4, on (first byte, second byte) in the 0x4?/0x5? form: bit 3 of the first byte
// is the point before the digit.
constexpr Shapes kDigits{{
    {0x4F, 0x5D, ".0"}, {0x47, 0x5D, "0"}, {0x48, 0x55, ".1"}, {0x40, 0x55, "1"},
    {0x4D, 0x5B, ".2"}, {0x45, 0x5B, "2"}, {0x49, 0x5F, ".3"}, {0x41, 0x5F, "3"},
    {0x4A, 0x57, ".4"}, {0x42, 0x57, "4"}, {0x4B, 0x5E, ".5"}, {0x43, 0x5E, "5"},
    {0x4F, 0x5E, ".6"}, {0x47, 0x5E, "6"}, {0x49, 0x55, ".7"}, {0x41, 0x55, "7"},
    {0x4F, 0x5F, ".8"}, {0x47, 0x5F, "8"}, {0x4B, 0x5F, ".9"}, {0x43, 0x5F, "9"},
}};

// One byte of digit 2, 3 or 4, as received and as handed to the digit operation: brought to
// the 0x4?/0x5? form by a 16-bit signed subtraction and range-checked into a byte. A missing
// element is the subscript error, a byte below the subtrahend the overflow error.
DecodeError readDigitByte(const Elements& in, std::int64_t element, int subtrahend,
                          std::uint8_t& received, std::uint8_t& passed) noexcept
{
    if (!in.read(element, received))
        return DecodeError::SubscriptOutOfRange;
    const int difference = static_cast<int>(received) - subtrahend;
    if (difference < 0 || difference > 0xFF)
        return DecodeError::Overflow;
    passed = static_cast<std::uint8_t>(difference);
    return DecodeError::None;
}

// The UnitCode from the annunciators (bytes 1, 10 to 13). Every test runs, in this order, and
// the last one that holds decides: a prefix test (k, M, m, micro) comes after the plain unit's
// test so that it replaces it. Byte 1 (AC) is read only inside a voltage or current test that
// holds, so an array without element 0 fails only for those.
bool recogniseUnit(const Elements& in, std::string& unit)
{
    std::uint8_t b10 = 0, b11 = 0, b12 = 0, b13 = 0;
    // An array ending before element 12 fails here, whatever the frame shows.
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

    // Millivolts, then volts or the diode; bit 0 of byte 13 may be dark or lit. Byte 11 must be
    // exactly m or dark, so at most one of them holds.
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
    // Ohms or continuity, replaced by kilo-ohms and mega-ohms (exact prefix bytes).
    const bool ohm = b12 >= 0xC4 && b12 < 0xC8;
    if (ohm)
        unit = b11 == 0xB1 ? "BUZ" : "OM";
    if (ohm && b10 == 0xA2)
        unit = "kOM";
    if (ohm && b11 == 0xB2)
        unit = "MOM";
    // Farads: only nano and micro are known; any other prefix leaves the UnitCode as it is.
    if (b12 >= 0xC8 && b10 == 0xA4)
        unit = "nF";
    if (b12 >= 0xC8 && b10 == 0xA8)
        unit = "uF";
    // Hertz, replaced by kilo- and megahertz (thresholds); bit 0 of byte 13 dark or lit.
    for (std::uint8_t hz : {std::uint8_t{0xD2}, std::uint8_t{0xD3}}) {
        if (b13 == hz && b11 >= 0xB0 && b10 >= 0xA0)
            unit = "Hz";
        if (b13 == hz && b11 >= 0xB0 && b10 >= 0xA2)
            unit = "kHz";
        if (b13 == hz && b11 >= 0xB2 && b10 >= 0xA0)
            unit = "MHz";
    }
    // Percent: byte 11 alone, so it replaces any resistance, farad or hertz unit.
    if (b11 == 0xB4)
        unit = "%";
    // Amperes, replaced by milliamperes, replaced by microamperes; bit 0 of byte 13 dark or lit.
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

// Characters start .. start + length - 1 of a text, counted from 1. A slice that runs past the
// end gives fewer characters or none; start 0 is no slice at all.
struct Slice
{
    std::uint8_t start;
    std::uint8_t length;
};

void appendSlice(std::string& out, std::string_view s, Slice slice)
{
    if (slice.start == 0 || slice.start > s.size())
        return;
    out.append(s.substr(slice.start - 1u, slice.length));
}

// How a mantissa takes digits 2 to 4 from the DisplayText, after digit 1: by fixed position,
// for one place of the displayed point. All but kPointAtC3Kept skip the displayed point and
// put one of their own after digit 1, so that the mantissa reads d.ddd.
struct DigitsAfterFirst
{
    bool ownPoint;
    Slice first;
    Slice second;
};
constexpr DigitsAfterFirst kPointAtC3Kept{false, {3, 4}, {0, 0}}; // the point copied where it is
constexpr DigitsAfterFirst kPointAtC3{true, {4, 3}, {0, 0}};
constexpr DigitsAfterFirst kPointAtC4{true, {3, 1}, {5, 2}};
constexpr DigitsAfterFirst kPointAtC5{true, {3, 2}, {6, 1}};
constexpr DigitsAfterFirst kNoPoint{true, {3, 3}, {0, 0}};

enum class Kind : std::uint8_t {
    Signed,   // "DCV,-1.234E+1": the display's sign (c1) stands before digit 1
    Unsigned, // "ACV, 1.234E+2": a blank stands there and the display's sign is dropped
};

// One reading of a function's display: the place of the point it is taken for (the position
// of the first "." in the DisplayText, 0 when there is none; kOther takes every place not
// listed before it), how the digits are taken, and the exponent that gives the value in the
// function's unit: the digits before the point less one, plus the display unit's prefix.
struct Case
{
    int point;
    DigitsAfterFirst digits;
    std::string_view exponent;
};
constexpr int kOther = -1;

// One measuring function: the unit text that the DisplayText contains for it, the longer
// unit texts that contain that one but belong to another function, and how it is read.
struct Row
{
    std::string_view unit;
    std::array<std::string_view, 2> longer;
    std::string_view function;
    Kind kind;
    std::array<Case, 4> cases; // the last one used is kOther
};

constexpr Kind S = Kind::Signed;
constexpr Kind U = Kind::Unsigned;

// In the order the functions are tried; the first whose unit text is found is taken. The digit
// texts hold no letters and no "%", so a unit text can only be found in the UnitCode.
constexpr std::array<Row, 21> kRows{{
    // Millivolts, read in volts; the point is taken to stand before digit 4.
    {"DCmV", {}, "DCV", S, {{{kOther, kPointAtC5, "E-1"}}}},
    {"ACmV", {}, "ACV", U, {{{kOther, kPointAtC5, "E-1"}}}},
    // Volts: the place of the point is the range.
    {"DCV", {}, "DCV", S,
     {{{3, kPointAtC3Kept, "E+0"}, {4, kPointAtC4, "E+1"}, {5, kPointAtC5, "E+2"},
       {kOther, kNoPoint, "E+3"}}}},
    {"ACV", {}, "ACV", U,
     {{{3, kPointAtC3Kept, "E+0"}, {4, kPointAtC4, "E+1"}, {5, kPointAtC5, "E+2"},
       {kOther, kNoPoint, "E+3"}}}},
    // Ohms, kilo-ohms and mega-ohms, read in ohms.
    {"OM", {"kOM", "MOM"}, "OHM", U, {{{kOther, kPointAtC5, "E+2"}}}},
    {"kOM", {}, "OHM", U,
     {{{3, kPointAtC3Kept, "E+3"}, {4, kPointAtC4, "E+4"}, {kOther, kPointAtC5, "E+5"}}}},
    {"MOM", {}, "OHM", U, {{{3, kPointAtC3Kept, "E+6"}, {kOther, kPointAtC4, "E+7"}}}},
    // Diode: the forward voltage, digits and point as displayed.
    {"DIO", {}, "DIO", S, {{{kOther, kPointAtC3Kept, "E+0"}}}},
    // Continuity, in ohms.
    {"BUZ", {}, "BUZ", U, {{{kOther, kPointAtC5, "E+2"}}}},
    // Capacitance, read in nanofarads.
    {"nF", {}, "CAP", U,
     {{{3, kPointAtC3Kept, "E+0"}, {4, kPointAtC4, "E+1"}, {kOther, kPointAtC5, "E+2"}}}},
    {"uF", {}, "CAP", U,
     {{{3, kPointAtC3Kept, "E+3"}, {4, kPointAtC4, "E+4"}, {kOther, kPointAtC5, "E+5"}}}},
    // Duty cycle in percent.
    {"%", {}, "%dt", U, {{{kOther, kPointAtC5, "E+2"}}}},
    // Frequency, read in hertz; megahertz digits and point as displayed.
    {"Hz", {"kHz", "MHz"}, "FRQ", U,
     {{{3, kPointAtC3Kept, "E+0"}, {4, kPointAtC4, "E+1"}, {kOther, kPointAtC5, "E+2"}}}},
    {"kHz", {}, "FRQ", U,
     {{{3, kPointAtC3Kept, "E+3"}, {4, kPointAtC4, "E+4"}, {kOther, kPointAtC5, "E+5"}}}},
    {"MHz", {}, "FRQ", U, {{{kOther, kPointAtC3Kept, "E+6"}}}},
    // Amperes.
    {"DCA", {}, "DCA", S, {{{3, kPointAtC3, "E+0"}, {kOther, kPointAtC4, "E+1"}}}},
    {"ACA", {}, "ACA", U, {{{3, kPointAtC3, "E+0"}, {kOther, kPointAtC4, "E+1"}}}},
    // Milliamperes and microamperes keep their unit.
    {"DCmA", {}, "DmA", S, {{{4, kPointAtC4, "E+1"}, {kOther, kPointAtC5, "E+2"}}}},
    {"ACmA", {}, "AmA", U, {{{4, kPointAtC4, "E+1"}, {kOther, kPointAtC5, "E+2"}}}},
    {"DCuA", {}, "DuA", S, {{{5, kPointAtC5, "E+2"}, {kOther, kNoPoint, "E+3"}}}},
    {"ACuA", {}, "AuA", U, {{{5, kPointAtC5, "E+2"}, {kOther, kNoPoint, "E+3"}}}},
}};

// Every row ends its cases with kOther, so a row that is taken always gives a body.
constexpr bool everyRowEndsWithOther()
{
    for (const Row& r : kRows) {
        bool other = false;
        for (const Case& c : r.cases)
            other = other || (c.point == kOther && !c.exponent.empty());
        if (!other)
            return false;
    }
    return true;
}
static_assert(everyRowEndsWithOther());

// The first row whose unit text the text holds, other than inside a longer unit text ("OM"
// in "kOM", "Hz" in "MHz"); nullptr when there is none.
const Row* findRow(std::string_view s)
{
    auto has = [s](std::string_view unit) { return s.find(unit) != std::string_view::npos; };
    for (const Row& r : kRows) {
        if (has(r.unit) && (r.longer[0].empty() || !has(r.longer[0])) &&
            (r.longer[1].empty() || !has(r.longer[1])))
            return &r;
    }
    return nullptr;
}

// The row of a UnitCode. Each UnitCode is the unit text of its own row and holds no earlier
// row's unit text outside a longer one, so equality finds the row that the search would.
const Row* rowOfUnitCode(std::string_view unitCode)
{
    for (const Row& r : kRows) {
        if (r.unit == unitCode)
            return &r;
    }
    return nullptr;
}

// The body for the row, and the line end. Without a row the body is empty.
std::string toReadingText(std::string_view s, const Row* row)
{
    std::string out;
    if (row != nullptr) {
        const std::size_t dot = s.find('.');
        const int point = dot == std::string_view::npos ? 0 : static_cast<int>(dot) + 1;
        for (const Case& c : row->cases) {
            if (c.point != kOther && c.point != point)
                continue;
            out.append(row->function);
            if (row->kind == Kind::Signed) {
                out += ',';
                appendSlice(out, s, {1, 2});
            } else {
                out += ", ";
                appendSlice(out, s, {2, 1});
            }
            if (c.digits.ownPoint)
                out += '.';
            appendSlice(out, s, c.digits.first);
            appendSlice(out, s, c.digits.second);
            out.append(c.exponent);
            break;
        }
    }
    out += "\r\n";
    return out;
}

} // namespace

std::string_view decodeDigit(std::uint8_t first, std::uint8_t second) noexcept
{
    return textOf(kDigits, first, second);
}

std::string normalize(std::string_view displayText)
{
    return toReadingText(displayText, findRow(displayText));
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

    // Digit 1 with its sign (byte 3, byte 2).
    std::uint8_t b2 = 0, b3 = 0;
    if (!in.read(2, b3) || !in.read(1, b2))
        return fail(DecodeError::SubscriptOutOfRange);
    std::string_view digit1 = textOf(kDigit1, b3, b2);

    // Digits 2, 3 and 4, each brought to the 0x4?/0x5? form, read and range-checked in
    // argument order.
    std::uint8_t b4 = 0, b5 = 0, b6 = 0, b7 = 0, b8 = 0, b9 = 0;
    std::uint8_t d2a = 0, d2b = 0, d3a = 0, d3b = 0, d4a = 0, d4b = 0;
    DecodeError error = readDigitByte(in, 3, 0x00, b4, d2a);
    if (error == DecodeError::None)
        error = readDigitByte(in, 4, 0x00, b5, d2b);
    if (error == DecodeError::None)
        error = readDigitByte(in, 5, 0x20, b6, d3a);
    if (error == DecodeError::None)
        error = readDigitByte(in, 6, 0x20, b7, d3b);
    if (error == DecodeError::None)
        error = readDigitByte(in, 7, 0x40, b8, d4a);
    if (error == DecodeError::None)
        error = readDigitByte(in, 8, 0x40, b9, d4b);
    if (error != DecodeError::None)
        return fail(error);
    std::string_view digit2 = decodeDigit(d2a, d2b);
    std::string_view digit3 = decodeDigit(d3a, d3b);
    std::string_view digit4 = decodeDigit(d4a, d4b);

    // An L in digit 3 (with or without its point) is the over-range display: it reads 4050,
    // keeping the sign and the points as lit.
    if (b7 == 0x78 && (b6 == 0x66 || b6 == 0x6E)) {
        digit1 = b2 < 0x28 ? " 4" : "-4";
        digit2 = b4 >= 0x48 ? ".0" : "0";
        digit3 = b6 >= 0x68 ? ".5" : "5";
        digit4 = b8 >= 0x88 ? ".0" : "0";
    }

    // Unit and function from the annunciators.
    if (!recogniseUnit(in, result.unitCode))
        return fail(DecodeError::SubscriptOutOfRange);

    // The DisplayText: digit texts, then the UnitCode; an empty text takes no place.
    result.displayText.reserve(12);
    result.displayText.append(digit1).append(digit2).append(digit3).append(digit4);
    result.displayText.append(result.unitCode);

    // The ReadingText. The digit texts hold only blanks, minus signs, digits and points, so
    // every unit search could only succeed inside the UnitCode, and there it finds the row
    // whose unit text the UnitCode is.
    result.readingText = toReadingText(result.displayText, rowOfUnitCode(result.unitCode));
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
