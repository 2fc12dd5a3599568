/*
 * Writes a 14-byte DisplayFrame bit by bit, in the form the decoder reads. The constructor gives
 * each byte its own number in the high nibble. Every setter except raw() changes only low-nibble
 * bits: two bytes of segments per digit, and one bit each for the minus sign, each point and each
 * annunciator. display() checks the whole text first, then rewrites all four digits, the sign and
 * every point.
 */
#include "quorvel/frame_builder.h"

#include <stdexcept>

namespace quorvel {
namespace {

struct Segments
{
    std::uint8_t first;  // E F A in bits 2..0
    std::uint8_t second; // D C G B in bits 3..0
};

Segments shapeOf(char shape)
{
    switch (shape) {
    case '0': return {0x7, 0xD};
    case '1': return {0x0, 0x5};
    case '2': return {0x5, 0xB};
    case '3': return {0x1, 0xF};
    case '4': return {0x2, 0x7};
    case '5': return {0x3, 0xE};
    case '6': return {0x7, 0xE};
    case '7': return {0x1, 0x5};
    case '8': return {0x7, 0xF};
    case '9': return {0x3, 0xF};
    case 'L': return {0x6, 0x8};
    case ' ': return {0x0, 0x0};
    default: throw std::invalid_argument("FrameBuilder: no such digit shape");
    }
}

void setBit(std::uint8_t& byte, std::uint8_t mask, bool lit)
{
    byte = lit ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

bool isShape(char c)
{
    return (c >= '0' && c <= '9') || c == 'L' || c == ' ';
}

} // namespace

// Element i starts as (i + 1) << 4, so byte 1 is 0x10 and byte 14 is 0xE0; the decoder's tests,
// such as b1 >= 0x18 for AC, are this base plus lit bits.
FrameBuilder::FrameBuilder()
{
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        bytes_[i] = static_cast<std::uint8_t>((i + 1) << 4);
}

FrameBuilder& FrameBuilder::digit(int position, char shape)
{
    if (position < 1 || position > 4)
        throw std::out_of_range("FrameBuilder: digit position is 1..4");
    const Segments s = shapeOf(shape);
    // Digit n occupies bytes 2n and 2n+1 (elements 2n-1 and 2n).
    auto& first = bytes_[static_cast<std::size_t>(2 * position - 1)];
    auto& second = bytes_[static_cast<std::size_t>(2 * position)];
    // The masks keep the position nibble and bit 3, which is the point before this digit or, for
    // digit 1, the minus sign; '0' at position 2 gives 0x47 and 0x5D.
    first = static_cast<std::uint8_t>((first & 0xF8) | s.first);
    second = static_cast<std::uint8_t>((second & 0xF0) | s.second);
    return *this;
}

FrameBuilder& FrameBuilder::minus(bool lit)
{
    setBit(bytes_[1], 0x8, lit);
    return *this;
}

FrameBuilder& FrameBuilder::point(int position, bool lit)
{
    if (position < 2 || position > 4)
        throw std::out_of_range("FrameBuilder: a point stands before digit 2..4");
    setBit(bytes_[static_cast<std::size_t>(2 * position - 1)], 0x8, lit);
    return *this;
}

FrameBuilder& FrameBuilder::on(Annunciator a, bool lit)
{
    struct Place
    {
        std::size_t element;
        std::uint8_t mask;
    };
    // Indexed by the Annunciator's value, so the rows must stay in the enum's order.
    static constexpr Place places[] = {
        {0, 0x8},                                   // AC
        {9, 0x8},  {9, 0x4},  {9, 0x2},  {9, 0x1},  // µ n k diode
        {10, 0x8}, {10, 0x4}, {10, 0x2}, {10, 0x1}, // m % M buzzer
        {11, 0x8}, {11, 0x4},                       // F Ω
        {12, 0x8}, {12, 0x4}, {12, 0x2},            // A V Hz
    };
    const Place p = places[static_cast<std::size_t>(a)];
    setBit(bytes_[p.element], p.mask, lit);
    return *this;
}

bool FrameBuilder::display(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+' || text.front() == ' ')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    char shapes[4];
    int pointBefore = 0;
    int n = 0;
    for (char c : text) {
        if (c == '.') {
            // A point counts only after shape 1 and before shape 4, so pointBefore is 2, 3 or 4; a
            // second point fails.
            if (pointBefore != 0 || n < 1 || n > 3)
                return false;
            pointBefore = n + 1;
        } else if (isShape(c) && n < 4) {
            shapes[n++] = c;
        } else {
            return false;
        }
    }
    if (n != 4 || (pointBefore != 0 && pointBefore > 4))
        return false;
    // Nothing is written until the whole text is accepted, so a false return changes nothing; a
    // blank, '+' or missing sign clears the minus, and every point except pointBefore is cleared.
    for (int i = 0; i < 4; ++i)
        digit(i + 1, shapes[i]);
    minus(negative);
    for (int pos = 2; pos <= 4; ++pos)
        point(pos, pos == pointBefore);
    return true;
}

FrameBuilder& FrameBuilder::raw(int byteNumber, std::uint8_t value)
{
    if (byteNumber < 1 || byteNumber > 14)
        throw std::out_of_range("FrameBuilder: bytes are numbered 1..14");
    bytes_[static_cast<std::size_t>(byteNumber - 1)] = value;
    return *this;
}

} // namespace quorvel
