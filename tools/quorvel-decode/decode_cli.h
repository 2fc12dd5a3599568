// quorvel-decode: DisplayFrames as hexadecimal text in, ReadingTexts out, one line each.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// What one decoding gives: the ReadingText, or the description of a failed call
// ("subscript out of range", "overflow", or why the component could not be used).
struct Outcome
{
    bool ok = false;
    std::string text;
};

// Decodes one frame passed as an array of bytes with the given lower bound.
using Decoder = std::function<Outcome(const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound)>;

// The decoding stages called directly, without the component.
Outcome decodeDirect(const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound);

// "10 28 35 ..." or "102835..." (blanks between bytes, any case) -> bytes; nullopt if the
// line is not hexadecimal bytes. A trailing carriage return is ignored.
std::optional<std::vector<std::uint8_t>> parseHexLine(std::string_view line);

// The ReadingText on one line: CR as "\r", LF as "\n", a backslash as "\\".
std::string escapeText(std::string_view text);

struct Options
{
    bool direct = false;
    std::int64_t lowerBound = 0;
};

// Runs the whole tool. `componentDecoder` serves the default path (through the registered
// component); when it is empty the default path decodes directly. Returns the exit code.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const std::function<Decoder()>& componentDecoder);

} // namespace quorvel::cli
