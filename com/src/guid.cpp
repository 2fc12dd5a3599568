/*
 * Converts GUIDs to and from their braced text form of 38 characters: five dash-separated groups
 * of hex digits, written in upper case and read in either case.
 */
#include "com/guid.h"

#include <array>
#include <cstdio>

namespace pelmora::com {
namespace {

int hexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is not a hex digit, in either case.
    return -1;
}

// Reads `digits` hex digits at `pos` into value; false if any is not a hex digit.
bool readHex(std::string_view text, std::size_t pos, int digits, std::uint32_t& value) noexcept
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        // Positions are not bounds-checked here; parseGuid checks the length of 38 before any
        // read.
        const int d = hexDigit(text[pos + static_cast<std::size_t>(i)]);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

} // namespace

std::string toString(REFGUID g)
{
    // 39 characters hold the 38 of the text plus snprintf's terminator, which the returned string
    // leaves out.
    std::array<char, 39> buffer{};
    std::snprintf(buffer.data(), buffer.size(),
                  "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return std::string(buffer.data(), 38);
}

std::optional<GUID> parseGuid(std::string_view text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    GUID g{};
    std::uint32_t v = 0;
    if (!readHex(text, 1, 8, v))
        return std::nullopt;
    g.Data1 = v;
    if (!readHex(text, 10, 4, v))
        return std::nullopt;
    g.Data2 = static_cast<USHORT>(v);
    if (!readHex(text, 15, 4, v))
        return std::nullopt;
    g.Data3 = static_cast<USHORT>(v);
    // The first two bytes of Data4 sit before the fourth dash, at 20 and 22; the other six run
    // from 25 in steps of two. For example "C0" at 20 gives Data4[0] = 0xC0.
    constexpr std::array<std::size_t, 8> kBytePos{20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < kBytePos.size(); ++i) {
        if (!readHex(text, kBytePos[i], 2, v))
            return std::nullopt;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    return g;
}

} // namespace pelmora::com
