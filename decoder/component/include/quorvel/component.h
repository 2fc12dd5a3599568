// Quorvel as a component: its identifiers, the dual interface _FtClass1 and the statuses its
// method fails with. Callers include this as they would a generated interface header; they
// never link the component.
#pragma once

#include "quorvel/com_platform.h"

namespace quorvel {

// Registered identifier: library name, ".", class name.
inline constexpr char kProgId[] = "Quorvel.FtClass1";
inline constexpr char kMethodName[] = "ConvertTypeC";
inline constexpr DISPID kConvertTypeCDispId = 0x60030000;

inline constexpr GUID kTypeLibraryId{
    0xAFE594B2, 0xD481, 0x4ABA, {0xBA, 0xD7, 0x2C, 0x2C, 0xD1, 0x40, 0x74, 0x78}};
inline constexpr CLSID kClassId{
    0x8CC8931B, 0xB658, 0x4BFD, {0x8A, 0xC7, 0xDB, 0x0C, 0x96, 0x15, 0x15, 0x3F}};
inline constexpr IID kInterfaceId{
    0xA76BEE06, 0xB2CD, 0x4568, {0x84, 0x33, 0x43, 0x51, 0x60, 0xC5, 0x00, 0x16}};

// The two decoding errors, as the language runtime numbers its trappable errors (facility
// 0x0A, code = error number): 9 "Subscript out of range" (no array, other than one
// dimension, or an element a stage reads is missing) and 6 "Overflow" (a digit byte below
// the value its stage subtracts). Through the interface table they are the call's status;
// through Invoke the status is DISP_E_EXCEPTION with these in EXCEPINFO::scode and the texts
// in EXCEPINFO::bstrDescription.
inline constexpr HRESULT kSubscriptOutOfRange = static_cast<HRESULT>(0x800A0009u);
inline constexpr HRESULT kOverflow = static_cast<HRESULT>(0x800A0006u);

} // namespace quorvel

// The dual interface: IDispatch's seven slots, then ConvertTypeC in slot 7.
struct _FtClass1 : public IDispatch
{
    // byteBuffer: one-dimensional byte array, only read. result: the ReadingText, or null
    // (the empty text) on failure.
    virtual HRESULT STDMETHODCALLTYPE ConvertTypeC(SAFEARRAY** byteBuffer, BSTR* result) = 0;

protected:
    ~_FtClass1() = default;
};
