// Decoding stages of Quorvel: one DisplayFrame (the 14-byte image of the meter's LCD)
// into a ReadingText such as "DCV,-1.234E+1\r\n". Pure functions: no I/O, no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The two ways a decoding can fail. Content the decoder does not recognise is no failure.
enum class DecodeError : std::uint8_t {
    None,
    SubscriptOutOfRange, // no array, or an element a stage reads is missing
    Overflow,            // a digit byte below the value its stage subtracts
};

// A one-dimensional byte array as the caller hands it over: elements are numbered
// lowerBound .. lowerBound + count - 1 and addressed by that absolute number, so a
// frame passed with lower bound 1 is read one byte off. data == nullptr means "no array".
struct ByteElements
{
    const std::uint8_t* data = nullptr;
    std::size_t count = 0;
    std::int64_t lowerBound = 0;
};

// Everything one call produces; the intermediate texts are kept for examination.
struct Decoded
{
    DecodeError error = DecodeError::None;
    std::string displayText; // the digit texts followed by the UnitCode
    std::string unitCode;    // from the annunciators, e.g. "DCmV"; empty when none is known
    std::string readingText; // the result; empty when error != None
};

// The whole decoding. On failure, error is set and readingText is empty; the array is only read.
Decoded decodeFrame(ByteElements elements);

// The private digit operation: the digit's two bytes brought to the 0x4?/0x5? form
// become "d", ".d" or "" (no digit).
std::string_view decodeDigit(std::uint8_t first, std::uint8_t second) noexcept;

// DisplayText -> ReadingText (body followed by CR LF).
std::string normalize(std::string_view displayText);

// Human description of an error, e.g. "subscript out of range".
std::string_view describe(DecodeError error) noexcept;

} // namespace quorvel
