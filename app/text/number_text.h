// Numbers as the program writes and reads them on every screen and in every CSV file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// General number text of a double: up to 15 significant digits, rounded; trailing zeros
// and a trailing point dropped; "0.5" keeps its leading zero; plain notation from 0.0001 up
// to below 1E+15, otherwise "8.33333333333333E-07" (at least two exponent digits).
std::string generalText(double value);

// The same for single precision: 7 significant digits, plain below 1E+07 ("1.234568E-05").
std::string generalTextSingle(float value);

// Lenient reading: the leading number of the text (leading blanks skipped; sign, digits,
// point and exponent accepted), stopping at the first character that cannot continue it.
// A text without a leading number reads as 0.
double lenientNumber(std::string_view text);

// Strict reading: the whole text, apart from surrounding blanks and line ends, must be one
// number (thousands separators "," accepted in the integer part); anything else is nullopt.
std::optional<double> strictNumber(std::string_view text);

// Nearest whole number, an exact half going to the even one (2.5 -> 2, 3.5 -> 4).
// nullopt when the result does not fit a 16-bit signed integer.
std::optional<int> roundHalfEvenToInt16(double value);

} // namespace pelmora
