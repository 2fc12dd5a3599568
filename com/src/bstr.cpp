/*
 * Implements length-prefixed UTF-16 strings and the UTF-8 conversions around them. Each string is
 * one malloc block holding a 4-byte byte count, the characters and a terminating zero. The pointer
 * handed out points at the characters, so freeing and the length functions step back over the
 * prefix to reach the count. The pelmora::com helpers build such strings from views and convert
 * between UTF-16 and UTF-8, putting U+FFFD in place of malformed input.
 */
#include "com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// The length prefix of a BSTR, which sits just before the text.
std::uint32_t byteLength(const OLECHAR* text) noexcept
{
    std::uint32_t bytes = 0;
    // The count sits 4 bytes before the characters; memcpy reads it without assuming that address
    // is aligned for a 32-bit load.
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - kPrefix, kPrefix);
    return bytes;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The cap keeps the byte count within 32 bits: (4294967295 - 16) / 2 = 2147483639 characters,
    // whose 4294967278 bytes still fit in the prefix.
    constexpr UINT kMaxChars = (std::numeric_limits<std::uint32_t>::max() - 16) / 2;
    if (length > kMaxChars)
        return nullptr;
    const auto bytes = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
    // Prefix, text bytes and one terminator character; for example 3 characters take 4 + 6 + 2 =
    // 12 bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &bytes, kPrefix);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
    // A null text with a length gives a zeroed string of that length rather than failing.
    if (text != nullptr)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    // The terminator is not counted in the prefix, so the string can also be read as
    // zero-terminated text.
    chars[length] = u'\0';
    return chars;
}

BSTR SysAllocString(const OLECHAR* text)
{
    // Null in gives null out, not an empty string.
    if (text == nullptr)
        return nullptr;
    UINT length = 0;
    while (text[length] != u'\0')
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    // free needs the start of the block, which is the prefix and not the character pointer.
    if (text != nullptr)
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text)
{
    return text == nullptr ? 0 : byteLength(text);
}

UINT SysStringLen(BSTR text)
{
    // Characters are the prefix's byte count halved; a null string counts as 0.
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

namespace pelmora::com {

BSTR allocBstr(std::u16string_view text)
{
    // On 64-bit builds a view can be longer than UINT can hold; such text, and anything over the
    // cap above, gives null.
    if (text.size() > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string_view bstrView(BSTR text)
{
    // A null string reads as an empty view.
    return text == nullptr ? std::u16string_view{} : std::u16string_view(text, SysStringLen(text));
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        // Code points up to 0x7F, 0x7FF, 0xFFFF and beyond take 1, 2, 3 and 4 bytes respectively.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // The sequence is valid only if its last continuation byte, at i + extra, lies inside the
        // text.
        bool valid = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cont & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (cont & 0x3F);
        }
        // On any failure only the lead byte is consumed and replaced, so the bytes after it are
        // decoded afresh.
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Code points above 0xFFFF are split back into a surrogate pair, the reverse of the
        // combining in toUtf8.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace pelmora::com
