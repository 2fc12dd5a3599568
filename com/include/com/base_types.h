// The integer and string types of the object model, with the widths they have on Windows,
// so that structures built from them keep the Windows binary layout on 64-bit Linux.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using PVOID = void*;
using LPVOID = void*;
using LCID = DWORD;

// Automation strings are UTF-16 on every platform; wchar_t is 32 bits wide here.
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
#define OLESTR(str) u##str

// Calling conventions only matter on 32-bit Windows.
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
