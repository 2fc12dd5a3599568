// GUIDs with the Windows layout (Data1..Data3 in host order, Data4 as bytes).
#pragma once

#include "com/base_types.h"

#include <optional>
#include <string>
#include <string_view>

struct GUID
{
    ULONG Data1;
    USHORT Data2;
    USHORT Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) noexcept
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) noexcept
{
    return IsEqualGUID(a, b);
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) noexcept
{
    return IsEqualGUID(a, b);
}
constexpr bool operator==(REFGUID a, REFGUID b) noexcept
{
    return IsEqualGUID(a, b);
}

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;

namespace pelmora::com {

// "{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}": upper case, with braces.
std::string toString(REFGUID guid);

// The same form back; braces are required, case does not matter. nullopt if malformed.
std::optional<GUID> parseGuid(std::string_view text);

} // namespace pelmora::com
