// Builds DisplayFrames element by element: digits, sign, points and annunciators by name.
// The inverse of the decoder at the level of the LCD; the meter simulator and the tests
// use it instead of hand-typed bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvel {

using DisplayFrame = std::array<std::uint8_t, 14>;

enum class Annunciator : std::uint8_t {
    AC,      // byte 1
    Micro,   // byte 10
    Nano,
    Kilo,
    Diode,
    Milli,   // byte 11
    Percent,
    Mega,
    Buzzer,
    Farad,   // byte 12
    Ohm,
    Ampere,  // byte 13
    Volt,
    Hertz,
};

class FrameBuilder
{
public:
    // All elements dark: every byte carries only its position in the high nibble.
    FrameBuilder();

    // Digit `position` (1..4) shows `shape`: '0'..'9', 'L', or ' ' for blank.
    FrameBuilder& digit(int position, char shape);
    // The minus sign in front of digit 1.
    FrameBuilder& minus(bool lit = true);
    // The decimal point standing before digit `position` (2..4).
    FrameBuilder& point(int position, bool lit = true);
    FrameBuilder& on(Annunciator a, bool lit = true);
    // The four digit places from a display text such as "-1.234", " 4L.0" or "  123":
    // an optional sign (' ', '+' or '-'), then exactly four shapes ('0'..'9', 'L', ' ')
    // with at most one point, standing before shape 2, 3 or 4.
    // Returns false (and leaves the digits as they were) when the text is not of that form.
    bool display(std::string_view text);
    // Sets a raw byte (1..14), high nibble included; for frames the LCD cannot show.
    FrameBuilder& raw(int byteNumber, std::uint8_t value);

    const DisplayFrame& frame() const { return bytes_; }

private:
    DisplayFrame bytes_;
};

} // namespace quorvel
