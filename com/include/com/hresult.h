// Status codes with their Windows values, and their descriptions. On Windows the platform's
// own status type and values serve; elsewhere they are defined here with the same values.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include "com/base_types.h"

using HRESULT = std::int32_t;
using SCODE = std::int32_t;

// Status codes keep the severity in the top bit, so every value that is negative as a signed
// 32-bit number is a failure and every other value, S_FALSE included, is a success.
constexpr bool SUCCEEDED(HRESULT hr) noexcept
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) noexcept
{
    return hr < 0;
}

// The low 16 bits of the Win32 code go under facility 7 with the severity bit set, so
// ERROR_FILE_NOT_FOUND (2) becomes 0x80070002. Zero stays zero and so stays a success. Higher bits
// are dropped, so 0x10002 gives the same status as 2.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error) noexcept
{
    return error == 0 ? 0 : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

// These are the same values as on Windows. Casting the unsigned literals gives negative numbers,
// which is what makes FAILED report them.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// The general failures sit under facility 0; those from E_ACCESSDENIED on are Win32 errors wrapped
// by HRESULT_FROM_WIN32, for example E_ACCESSDENIED is the wrapped 5.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Failures of creating a class, reading or writing the registration store, and self-registration,
// as creation and registration report them.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

// What Invoke returns. DISP_E_EXCEPTION means the method raised an error of its own, whose details
// are then in the EXCEPINFO.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);

// Win32 errors the loader and the registration store report.
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
// These are plain Win32 numbers, not statuses. They become statuses through HRESULT_FROM_WIN32, so
// ERROR_MOD_NOT_FOUND (126) becomes 0x8007007E.
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_BAD_PATHNAME = 161;
inline constexpr std::uint32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr std::uint32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr std::uint32_t ERROR_BADDB = 1009;
#endif

namespace pelmora::com {

// The system's text for a status, e.g. "Type mismatch"; "Unknown error 0x8004ABCD" otherwise.
std::string describeStatus(HRESULT hr);

// "0x80020005" for messages.
std::string hexStatus(HRESULT hr);

// A status with the description of what went wrong (empty on success).
struct Status
{
    // Default-constructed, a Status is a success with no description.
    HRESULT hr = S_OK;
    std::string description;

    // Because this goes by SUCCEEDED, S_FALSE also counts as ok.
    bool ok() const noexcept { return SUCCEEDED(hr); }
};

} // namespace pelmora::com
