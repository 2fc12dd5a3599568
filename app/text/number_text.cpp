/*
 * Converts doubles and floats to the program's general number text and reads number text back,
 * either leniently or strictly. formatGeneral rounds once with std::to_chars in scientific form.
 * It then splits that text into sign, digit string and exponent, and lays the digits out either
 * plainly or as mantissa, E, sign and exponent. Both readers first copy the characters they accept
 * into a canonical string of sign, digits, point and exponent. They then hand that string to
 * parseCanonical, which wraps std::from_chars and decides what an out-of-range exponent means.
 */
#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace pelmora {
namespace {

// Formats |value| (finite, non-zero) with `digits` significant digits in general style.
// plainLimit is the decimal exponent from which the exponent form takes over.
std::string formatGeneral(double value, int digits, int plainLimit)
{
    // NaN and the infinities are answered before to_chars, so the splitting below only ever sees
    // finite scientific text that contains an 'e'.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // Negative zero also compares equal here, so it prints as "0" without a sign.
    if (value == 0.0)
        return "0";

    // Round once to the significant digits; the notation is chosen from the rounded value,
    // so 999999999999999.9 becomes 1E+15 and 0.00009999999999999999 becomes 0.0001.
    char buf[64];
    // A precision of digits - 1 after the point gives exactly `digits` significant digits: 1.0/3
    // with 15 gives "3.33333333333333e-01". The 64-byte buffer holds the sign, 15 digits, the
    // point and a three-digit exponent with room to spare.
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative)
        sci.remove_prefix(1);
    const std::size_t e = sci.find('e');
    std::string mantissa;
    mantissa.reserve(static_cast<std::size_t>(digits));
    for (char c : sci.substr(0, e))
        if (c != '.')
            mantissa += c;
    // The exponent text carries its sign, such as "+15" or "-07", and atoi reads that sign.
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    // Trailing zeros go but one digit always stays: 2.5 gives "250000000000000", which becomes
    // "25".
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out;
    if (negative)
        out += '-';
    // Plain notation covers exponents from -4 to plainLimit - 1. With a limit of 15, 0.0001
    // (exponent -4) stays plain, while 1E+15 (exponent 15) and 0.00001 (exponent -5) take the E
    // form.
    if (exponent >= -4 && exponent < plainLimit) {
        if (exponent < 0) {
            // A negative exponent puts -exponent - 1 zeros after "0.": 0.00125 has mantissa "125"
            // and exponent -3, which gives "0.00125".
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += mantissa;
        } else {
            const auto intDigits = static_cast<std::size_t>(exponent) + 1;
            // All digits belong to the integer part, so zeros fill it up: mantissa "12" with
            // exponent 3 gives "1200".
            if (mantissa.size() <= intDigits) {
                out += mantissa;
                out.append(intDigits - mantissa.size(), '0');
            } else {
                // Otherwise the point splits the mantissa after exponent + 1 digits: "12345" with
                // exponent 1 gives "12.345".
                out.append(mantissa, 0, intDigits);
                out += '.';
                out.append(mantissa, intDigits);
            }
        }
        return out;
    }
    // E form is the first digit, the rest after a point, then the exponent with sign and at least
    // two digits. So 8.33333333333333e-07 becomes "8.33333333333333E-07", and an exponent of 300
    // prints as "E+300".
    out += mantissa.front();
    if (mantissa.size() > 1) {
        out += '.';
        out.append(mantissa, 1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
    return out;
}

// Only space and tab count as blanks here; strictNumber also trims CR and LF through
// isBlankOrLineEnd.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isBlankOrLineEnd(char c)
{
    return isBlank(c) || c == '\r' || c == '\n';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Parses "[sign]digits[.digits][e[sign]digits]" already stripped of separators.
std::optional<double> parseCanonical(const std::string& text)
{
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a leading '-' but not a '+', so a plus sign is stepped over and the sign of
    // the result comes from '-' alone.
    if (first != last && *first == '+')
        ++first;
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    // An out-of-range result with a negative exponent is an underflow and reads as a zero of the
    // text's sign: "1e-400" gives 0.0, "-1e-400" gives -0.0. Any other out-of-range text, such as
    // "1e400", gives no number.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow has no number.
        std::string_view digits(first, static_cast<std::size_t>(last - first));
        const auto ePos = digits.find_first_of("eE");
        if (ePos != std::string_view::npos && digits.size() > ePos + 1 && digits[ePos + 1] == '-')
            return text.front() == '-' ? -0.0 : 0.0;
        return std::nullopt;
    }
    // The whole canonical string must be consumed; leftover characters make it no number.
    if (res.ec != std::errc{} || res.ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

std::string generalText(double value)
{
    // Double precision: 15 significant digits, plain for exponents up to 14.
    return formatGeneral(value, 15, 15);
}

std::string generalTextSingle(float value)
{
    // The float widens to double exactly, then rounds to 7 digits, plain for exponents up to 6.
    return formatGeneral(static_cast<double>(value), 7, 7);
}

double lenientNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    // Digits on either side of the point count, so ".5" and "5." read as numbers, while "", "-" or
    // "." read as 0.
    bool anyDigit = false;
    while (i < text.size() && isDigit(text[i])) {
        number += text[i++];
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && isDigit(text[i])) {
            number += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    // An exponent counts only when at least one digit follows it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is read ahead with j, so an 'e' without digits is left unread: "2e+x" reads
        // as 2.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                exponent += text[j++];
            number += exponent;
        }
    }
    // A bare trailing point is dropped before parsing: "5." is handed on as "5".
    if (number.back() == '.')
        number.pop_back();
    // Here parseCanonical fails only on overflow, which gives an infinity of the text's sign:
    // "-1e999" reads as -Infinity.
    if (const auto v = parseCanonical(number))
        return *v;
    // Only an exponent beyond the double range gets here.
    return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
}

std::optional<double> strictNumber(std::string_view text)
{
    // CR and LF are trimmed along with blanks, so a line read with its ending still parses.
    while (!text.empty() && isBlankOrLineEnd(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrLineEnd(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    std::string number;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        number += text[i++];
    bool intDigits = false;
    // Thousands separators may stand between digits of the integer part.
    while (i < text.size() && (isDigit(text[i]) || (text[i] == ',' && intDigits))) {
        if (text[i] != ',') {
            number += text[i];
            intDigits = true;
        }
        ++i;
    }
    // A comma must be followed by a digit, so "1," and "1,.5" fail. intDigits being true
    // guarantees i is at least 1.
    if (intDigits && text[i - 1] == ',')
        return std::nullopt;
    bool fracDigits = false;
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && isDigit(text[i])) {
            number += text[i++];
            fracDigits = true;
        }
    }
    // A sign or point alone, such as "-" or ".", is not a number.
    if (!intDigits && !fracDigits)
        return std::nullopt;
    // Unlike lenientNumber, an 'e' must be followed by digits, so "2e" or "2e+" fails as a whole.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            number += text[i++];
        bool expDigits = false;
        while (i < text.size() && isDigit(text[i])) {
            number += text[i++];
            expDigits = true;
        }
        if (!expDigits)
            return std::nullopt;
    }
    // Any character left after the number fails the text, such as "12 kg" or "1.2.3".
    if (i != text.size())
        return std::nullopt;
    if (number.back() == '.')
        number.pop_back();
    // An overflowing exponent gives nullopt here, where lenientNumber gives an infinity.
    return parseCanonical(number);
}

std::optional<int> roundHalfEvenToInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // std::remainder(value, 1.0) is value minus its nearest integer, with ties going to even. For
    // 2.5 it is 0.5, so r is 2; for 3.5 it is -0.5, so r is 4; for -2.5 it is -0.5, so r is -2.
    const double r = value - std::remainder(value, 1.0); // remainder rounds halves to even
    // The range test applies to the rounded value: 32767.4 gives 32767, 32767.5 rounds to 32768
    // and fails, and -32768.5 rounds to even -32768 and passes.
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace pelmora
