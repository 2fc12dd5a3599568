// Turns a value into the DisplayFrame a meter would send for it: the inverse of decodeFrame.
// Every frame it makes decodes back to the value it reports as shown, so the meter simulator
// and the tests can reason in values rather than segment bits.
#pragma once

#include "quorvel/frame_builder.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

// What the annunciators show, named as the decoder's UnitCode ("DCmV", "kOM", "%", ...).
enum class DisplayUnit : std::uint8_t {
    DCV,
    ACV,
    DCmV,
    ACmV,
    DIO,
    OM,
    kOM,
    MOM,
    BUZ,
    nF,
    uF,
    Percent,
    Hz,
    kHz,
    MHz,
    DCA,
    ACA,
    DCmA,
    ACmA,
    DCuA,
    ACuA,
};

// One range of the meter: the display unit and the digits after the point
// (3: "x.xxx", 2: "xx.xx", 1: "xxx.x", 0: "xxxx").
struct MeterRange
{
    DisplayUnit unit = DisplayUnit::DCV;
    int decimals = 3;

    friend bool operator==(const MeterRange&, const MeterRange&) = default;
};

// A 4000-count display: the largest count it shows, and what an over-range display reads as.
inline constexpr int kMaxCount = 3999;
inline constexpr int kOverloadCount = 4050;

std::span<const DisplayUnit> allDisplayUnits();
std::string_view unitCodeOf(DisplayUnit unit);
std::optional<DisplayUnit> displayUnitFromCode(std::string_view unitCode);
// The FunctionCode the decoder reports for the unit ("DCV" for "DCmV", "CAP" for "uF").
std::string_view functionCodeOf(DisplayUnit unit);
// Signed functions carry the display's minus sign; unsigned ones show the magnitude.
bool isSigned(DisplayUnit unit);
// Power of ten of the display unit in the function's unit (mV in V: -3; uF in nF: +3).
int unitExponent(DisplayUnit unit);

// The ranges of a display unit that read back exactly, finest first.
std::span<const MeterRange> rangesOf(DisplayUnit unit);
// All ranges of a function code ("DCV": the millivolt range, then the volt ranges), finest
// first; empty for a code the decoder never reports.
std::span<const MeterRange> rangesOfFunction(std::string_view functionCode);
// The finest range of the function that shows the value (in the function's unit) without
// over-range; the coarsest when none does. nullopt for an unknown function code.
std::optional<MeterRange> autoRange(std::string_view functionCode, double value);
// "DCmV:1" style name of a range, and its inverse.
std::string rangeName(MeterRange range);
std::optional<MeterRange> parseRange(std::string_view text);

struct EncodedReading
{
    DisplayFrame frame{};
    std::string display;   // the four digit places as FrameBuilder::display takes them
    double shownValue = 0; // in the function's unit: what decoding the frame gives
    bool overRange = false;
};

// The frame showing `value` (in the function's unit: volts for "DCmV", ohms for "kOM",
// nanofarads for "uF", hertz for "kHz") on `range`, rounded to the range's resolution.
// A value beyond the range shows the over-range display. nullopt when the unit has no such
// range or the value is not finite.
std::optional<EncodedReading> encodeReading(MeterRange range, double value);

} // namespace quorvel
