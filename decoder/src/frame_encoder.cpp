/*
 * Encodes a value as the DisplayFrame a meter would send, driven by one table with a row per
 * display unit: UnitCode, FunctionCode, sign handling, power of ten, annunciators and allowed
 * point positions. tables() turns that table, once, into range lists per unit and per function,
 * finest first, which rangesOf, rangesOfFunction, autoRange and parseRange read. encodeReading
 * scales and rounds the value to counts, writes sign, shapes and point as a display text for
 * FrameBuilder, lights the unit's annunciators and derives the shown value from the same counts.
 */
#include "quorvel/frame_encoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvel {
namespace {

using A = Annunciator;
using R = MeterRange;
using U = DisplayUnit;

struct UnitInfo
{
    DisplayUnit unit;
    std::string_view code;
    std::string_view function;
    bool isSigned;
    int exponent;
    std::uint16_t lit;         // Annunciator bits, see bit()
    std::string_view decimals; // the point positions the decoder reads back exactly
};

constexpr std::uint16_t bit(Annunciator a)
{
    return static_cast<std::uint16_t>(1U << static_cast<unsigned>(a));
}

template <typename... As> constexpr std::uint16_t bits(As... as)
{
    return static_cast<std::uint16_t>((bit(as) | ...));
}

// The annunciators of each unit match exactly one recognition test, and the point positions
// are those whose normalization template yields the displayed value.
const UnitInfo units[] = {
    {U::DCV, "DCV", "DCV", true, 0, bits(A::Volt), "3210"},
    {U::ACV, "ACV", "ACV", false, 0, bits(A::AC, A::Volt), "3210"},
    {U::DCmV, "DCmV", "DCV", true, -3, bits(A::Milli, A::Volt), "1"},
    {U::ACmV, "ACmV", "ACV", false, -3, bits(A::AC, A::Milli, A::Volt), "1"},
    {U::DIO, "DIO", "DIO", true, 0, bits(A::Diode, A::Volt), "3"},
    {U::OM, "OM", "OHM", false, 0, bits(A::Ohm), "1"},
    {U::kOM, "kOM", "OHM", false, 3, bits(A::Kilo, A::Ohm), "321"},
    {U::MOM, "MOM", "OHM", false, 6, bits(A::Mega, A::Ohm), "32"},
    {U::BUZ, "BUZ", "BUZ", false, 0, bits(A::Buzzer, A::Ohm), "1"},
    {U::nF, "nF", "CAP", false, 0, bits(A::Nano, A::Farad), "321"},
    {U::uF, "uF", "CAP", false, 3, bits(A::Micro, A::Farad), "321"},
    {U::Percent, "%", "%dt", false, 0, bits(A::Percent), "1"},
    {U::Hz, "Hz", "FRQ", false, 0, bits(A::Hertz), "321"},
    {U::kHz, "kHz", "FRQ", false, 3, bits(A::Kilo, A::Hertz), "321"},
    {U::MHz, "MHz", "FRQ", false, 6, bits(A::Mega, A::Hertz), "321"},
    {U::DCA, "DCA", "DCA", true, 0, bits(A::Ampere), "32"},
    {U::ACA, "ACA", "ACA", false, 0, bits(A::AC, A::Ampere), "32"},
    {U::DCmA, "DCmA", "DmA", true, 0, bits(A::Milli, A::Ampere), "21"},
    {U::ACmA, "ACmA", "AmA", false, 0, bits(A::AC, A::Milli, A::Ampere), "21"},
    {U::DCuA, "DCuA", "DuA", true, 0, bits(A::Micro, A::Ampere), "10"},
    {U::ACuA, "ACuA", "AuA", false, 0, bits(A::AC, A::Micro, A::Ampere), "10"},
};

// Indexes units by the DisplayUnit's value, so the table's rows must keep the enum's order.
const UnitInfo& infoOf(DisplayUnit unit)
{
    return units[static_cast<std::size_t>(unit)];
}

// Ranges per unit and per function, finest first, built once.
struct RangeTables
{
    std::array<std::vector<MeterRange>, std::size(units)> byUnit;
    std::vector<std::pair<std::string_view, std::vector<MeterRange>>> byFunction;
};

double resolutionOf(MeterRange r)
{
    // The value of one count in the function's unit: DCmV:1 gives 10^(-3-1) = 0.0001 V, and kOM:2
    // gives 10^(3-2) = 10 ohms.
    return std::pow(10.0, infoOf(r.unit).exponent - r.decimals);
}

const RangeTables& tables()
{
    // Built once, on first use. A function's list gathers its units' ranges in table order, and
    // the stable sort then orders them by resolution, so for DCV the range DCmV:1 (0.0001 V) comes
    // before DCV:3 (0.001 V).
    static const RangeTables t = [] {
        RangeTables built;
        for (const UnitInfo& u : units) {
            auto& list = built.byUnit[static_cast<std::size_t>(u.unit)];
            for (char d : u.decimals)
                list.push_back({u.unit, d - '0'});
            auto it = std::find_if(built.byFunction.begin(), built.byFunction.end(),
                                   [&](const auto& f) { return f.first == u.function; });
            if (it == built.byFunction.end())
                it = built.byFunction.insert(built.byFunction.end(), {u.function, {}});
            it->second.insert(it->second.end(), list.begin(), list.end());
        }
        for (auto& f : built.byFunction)
            std::stable_sort(f.second.begin(), f.second.end(), [](MeterRange a, MeterRange b) {
                return resolutionOf(a) < resolutionOf(b);
            });
        return built;
    }();
    return t;
}

// A decimal number counts * 10^exponent read the way the decoder's caller reads the
// ReadingText, so shownValue equals the decoded value bit for bit.
double decimalValue(long long counts, int exponent)
{
    // Counts 1234 and exponent -3 give the text 1234e-3, which reads back as 1.234.
    const std::string text = std::to_string(counts) + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

std::span<const DisplayUnit> allDisplayUnits()
{
    static const auto all = [] {
        std::array<DisplayUnit, std::size(units)> list{};
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i] = units[i].unit;
        return list;
    }();
    return all;
}

std::string_view unitCodeOf(DisplayUnit unit)
{
    return infoOf(unit).code;
}

std::optional<DisplayUnit> displayUnitFromCode(std::string_view unitCode)
{
    for (const UnitInfo& u : units)
        if (u.code == unitCode)
            return u.unit;
    return std::nullopt;
}

std::string_view functionCodeOf(DisplayUnit unit)
{
    return infoOf(unit).function;
}

bool isSigned(DisplayUnit unit)
{
    return infoOf(unit).isSigned;
}

int unitExponent(DisplayUnit unit)
{
    return infoOf(unit).exponent;
}

std::span<const MeterRange> rangesOf(DisplayUnit unit)
{
    return tables().byUnit[static_cast<std::size_t>(unit)];
}

std::span<const MeterRange> rangesOfFunction(std::string_view functionCode)
{
    for (const auto& f : tables().byFunction)
        if (f.first == functionCode)
            return f.second;
    return {};
}

std::optional<MeterRange> autoRange(std::string_view functionCode, double value)
{
    const auto ranges = rangesOfFunction(functionCode);
    if (ranges.empty())
        return std::nullopt;
    // Ranges are tried finest first, and the first that shows the value without over-range wins:
    // for DCV and 0.5 V, DCmV:1 would need 5000 counts, so DCV:3 with 500 is taken. A non-finite
    // value fails every encodeReading and gets the coarsest range.
    for (MeterRange r : ranges) {
        const auto encoded = encodeReading(r, value);
        if (encoded && !encoded->overRange)
            return r;
    }
    return ranges.back();
}

std::string rangeName(MeterRange range)
{
    return std::string(unitCodeOf(range.unit)) + ":" + std::to_string(range.decimals);
}

std::optional<MeterRange> parseRange(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto unit = displayUnitFromCode(text.substr(0, colon));
    const std::string_view digits = text.substr(colon + 1);
    int decimals = -1;
    // Every character after the first colon must belong to the number, and the pair must be one of
    // the unit's listed ranges, so DCV:, DCV:3x and DCV:5 all give nullopt.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
    if (!unit || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const auto ranges = rangesOf(*unit);
    const MeterRange wanted{*unit, decimals};
    if (std::find(ranges.begin(), ranges.end(), wanted) == ranges.end())
        return std::nullopt;
    return wanted;
}

std::optional<EncodedReading> encodeReading(MeterRange range, double value)
{
    const auto ranges = rangesOf(range.unit);
    // Only listed ranges are encoded, which keeps decimals within 0..3 for the point placement
    // below.
    if (!std::isfinite(value) || std::find(ranges.begin(), ranges.end(), range) == ranges.end())
        return std::nullopt;
    const UnitInfo& info = infoOf(range.unit);

    // For DCmV:1 and -0.01234 V: 0.01234 * 10^(1+3) = 123.4 counts, rounded to 123.
    const double scaled = std::abs(value) * std::pow(10.0, range.decimals - info.exponent);
    // A value is over range once it would round to 4000 or more counts; a product that overflows
    // to infinity fails the comparison and lands here too. Otherwise counts are at most 3999.
    const bool overRange = !(scaled < kMaxCount + 0.5);
    const long long counts = overRange ? kOverloadCount : std::llround(scaled);
    // Unsigned functions drop the sign when decoding, so they never show one; a reading that
    // rounds to zero shows no minus sign either.
    const bool negative = info.isSigned && value < 0 && counts != 0;

    // All four digits are shown: a blank digit 1 would shift every later character of the
    // decoder's text. Over range the display reads "0L" in digits 2 and 3, points kept.
    std::string shapes;
    if (overRange) {
        shapes = " 0L ";
    } else {
        // This gives at most four characters, padded with zeros on the left: 123 becomes 0123.
        const std::string digits = std::to_string(counts);
        shapes = std::string(4 - digits.size(), '0') + digits;
    }
    std::string display(1, negative ? '-' : ' ');
    for (int i = 0; i < 4; ++i) {
        // The point stands before shape 4 - decimals, that is before digit 2, 3 or 4 for 3, 2 or 1
        // decimals; sign '-', 0123 and one decimal give -012.3.
        if (range.decimals > 0 && i == 4 - range.decimals)
            display += '.';
        display += shapes[static_cast<std::size_t>(i)];
    }

    FrameBuilder builder;
    // The text always has the form display() accepts: a sign, four shapes and at most one point
    // before shape 2, 3 or 4.
    builder.display(display);
    // Each Annunciator whose bit is set in the unit's lit mask is lit; DCmV lights Milli and Volt.
    for (unsigned a = 0; a <= static_cast<unsigned>(Annunciator::Hertz); ++a)
        if (info.lit & bit(static_cast<Annunciator>(a)))
            builder.on(static_cast<Annunciator>(a));

    EncodedReading result;
    result.frame = builder.frame();
    result.display = display;
    result.overRange = overRange;
    // The value comes from the counts actually shown: -123 on DCmV:1 gives -123e-4 = -0.0123 V,
    // and over range on DCV:3 gives 4050e-3 = 4.05 V.
    result.shownValue = decimalValue(negative ? -counts : counts, info.exponent - range.decimals);
    return result;
}

} // namespace quorvel
