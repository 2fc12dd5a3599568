// The object model's types: the layouts other modules rely on, and the helpers that make
// and free strings, arrays and variants.
#include "com/automation.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace pelmora::com {
namespace {

// Fixes the sizes and offsets of the shared structures. pvData at 16, rgsabound at 24 and a
// 24-byte VARIANT only hold where pointers are 8 bytes wide, so these expectations assume a 64-bit
// build.
TEST(ComTypes, LayoutsMatchThePlatform)
{
    EXPECT_EQ(sizeof(GUID), 16u);
    EXPECT_EQ(sizeof(OLECHAR), 2u);
    EXPECT_EQ(sizeof(HRESULT), 4u);
    EXPECT_EQ(sizeof(SAFEARRAYBOUND), 8u);
    EXPECT_EQ(offsetof(SAFEARRAY, cbElements), 4u);
    EXPECT_EQ(offsetof(SAFEARRAY, cLocks), 8u);
    EXPECT_EQ(offsetof(SAFEARRAY, pvData), 16u);
    EXPECT_EQ(offsetof(SAFEARRAY, rgsabound), 24u);
    EXPECT_EQ(sizeof(VARIANT), 24u);
    // vt and three reserved 16-bit words fill the first 8 bytes, so every union member, such as
    // bstrVal or pparray, starts at offset 8.
    EXPECT_EQ(offsetof(VARIANT, bstrVal), 8u);
    EXPECT_EQ(offsetof(VARIANT, pparray), 8u);
    EXPECT_EQ(sizeof(DISPPARAMS), 24u);
    EXPECT_EQ(offsetof(EXCEPINFO, bstrDescription), 16u);
    EXPECT_EQ(offsetof(EXCEPINFO, scode), 56u);
    EXPECT_EQ(sizeof(EXCEPINFO), 64u);
    // The three type flags or-ed together give the tag that a by-reference byte array carries.
    EXPECT_EQ(VT_ARRAY | VT_UI1 | VT_BYREF, 0x6011);
}

TEST(ComTypes, StringsCarryTheirByteLengthBeforeTheText)
{
    // The literal holds an embedded NUL, so SysAllocString copies only the characters up to it.
    BSTR s = SysAllocString(u"DCV,\0hidden");
    ASSERT_NE(s, nullptr);
    std::uint32_t prefix = 0;
    // The length prefix sits in the four bytes just before the returned pointer and counts bytes,
    // not characters: 4 characters × 2 bytes = 8.
    std::memcpy(&prefix, reinterpret_cast<unsigned char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u); // four characters, stopping at the NUL
    EXPECT_EQ(SysStringLen(s), 4u);
    EXPECT_EQ(SysStringByteLen(s), 8u);
    // A terminator follows the text even though the length is also stored.
    EXPECT_EQ(s[4], u'\0');
    SysFreeString(s);

    BSTR withNul = SysAllocStringLen(u"a\0b", 3); // length-counted: the NUL is kept
    EXPECT_EQ(bstrView(withNul), std::u16string_view(u"a\0b", 3));
    SysFreeString(withNul);
    // A null source with a length gives that many zero characters instead of failing.
    BSTR zeroed = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(bstrView(zeroed), std::u16string_view(u"\0\0\0", 3));
    SysFreeString(zeroed);

    // On null input: no string is made, the length reads 0, the view is empty, and freeing null is
    // allowed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(bstrView(nullptr).empty());
    SysFreeString(nullptr);
}

// Text survives a round trip through UTF-16. Broken input is replaced rather than rejected: one
// stray byte gives one U+FFFD, and a three-byte sequence cut after two bytes gives one replacement
// per byte seen, so two in all. An unpaired surrogate is replaced as well when it is encoded.
TEST(ComTypes, Utf8ConversionsRoundTripAndReplaceWhatIsBroken)
{
    const std::string text = "電\u3000圧 μA Ω 😀";
    EXPECT_EQ(toUtf8(fromUtf8(text)), text);
    EXPECT_EQ(fromUtf8("\u03BC"), u"\u03BC");
    EXPECT_EQ(fromUtf8("\xF0\x9F\x98\x80").size(), 2u); // a surrogate pair
    EXPECT_EQ(fromUtf8("a\xFF"
                       "b"),
              u"a\uFFFDb");
    EXPECT_EQ(fromUtf8("\xE3\x80"), u"\uFFFD\uFFFD"); // cut short
    EXPECT_EQ(toUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(ComTypes, VectorsKeepBoundsTypeAndLocks)
{
    // Lower bound -5 with 3 elements gives upper bound -5 + 3 - 1 = -3.
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, -5, 3);
    ASSERT_NE(a, nullptr);
    LONG lower = 0, upper = 0;
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetDim(a), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a), 1u);
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, -3);
    EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);
    // Dimensions are counted from 1, so dimension 2 of a vector is out of range.
    EXPECT_EQ(SafeArrayGetLBound(a, 2, &lower), DISP_E_BADINDEX);
    // A new array's data starts zero-filled.
    const auto* zero = static_cast<const unsigned char*>(a->pvData);
    EXPECT_EQ(zero[0] + zero[1] + zero[2], 0);

    void* data = nullptr;
    // Accessing the data takes a lock. Destroying is refused while cLocks is 1, and a second
    // unaccess, with no lock left, gives E_UNEXPECTED.
    EXPECT_EQ(SafeArrayAccessData(a, &data), S_OK);
    EXPECT_EQ(data, a->pvData);
    EXPECT_EQ(a->cLocks, 1u);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);

    // An empty vector from 0 has upper bound 0 + 0 - 1 = -1.
    SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 0, 0);
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    SafeArrayDestroy(empty);
    // Upper bounds a LONG cannot hold are refused, never wrapped round to the other end.
    using Limits = std::numeric_limits<LONG>;
    // The minimum with 0 elements would need min - 1, and the maximum with 2 elements would need
    // max + 1. Both return DISP_E_OVERFLOW and leave the 7 set below untouched.
    for (const auto& [lowerBound, count] :
         {std::pair<LONG, ULONG>{Limits::min(), 0}, std::pair<LONG, ULONG>{Limits::max(), 2}}) {
        SAFEARRAY* edge = SafeArrayCreateVector(VT_UI1, lowerBound, count);
        upper = 7;
        EXPECT_EQ(SafeArrayGetUBound(edge, 1, &upper), DISP_E_OVERFLOW) << lowerBound;
        EXPECT_EQ(upper, 7);
        SafeArrayDestroy(edge);
    }
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr); // only plain numbers
}

// VariantClear frees a string or array held by value. For VT_BYREF it only drops the reference, so
// the caller still owns the pointed-to array and must destroy it.
TEST(ComTypes, VariantClearFreesWhatTheVariantOwns)
{
    // The sanitizer build reports a leak or a double free if ownership is wrong.
    VARIANT s;
    VariantInit(&s);
    s.vt = VT_BSTR;
    s.bstrVal = SysAllocString(u"text");
    EXPECT_EQ(VariantClear(&s), S_OK);
    // vt goes back to VT_EMPTY, so the variant no longer claims the freed string.
    EXPECT_EQ(s.vt, VT_EMPTY);

    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_UI1;
    array.parray = SafeArrayCreateVector(VT_UI1, 0, 14);
    EXPECT_EQ(VariantClear(&array), S_OK);

    SAFEARRAY* mine = SafeArrayCreateVector(VT_UI1, 0, 14);
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    reference.pparray = &mine;
    EXPECT_EQ(VariantClear(&reference), S_OK);
    EXPECT_EQ(SafeArrayDestroy(mine), S_OK); // still the caller's
}

// toString writes the braced form in upper case, and parseGuid also accepts lower case. The bad
// inputs lack braces, have a short last group, use a wrong separator, or hold a non-hex digit.
TEST(ComTypes, GuidsAsText)
{
    constexpr GUID clsid{
        0x8CC8931B, 0xB658, 0x4BFD, {0x8A, 0xC7, 0xDB, 0x0C, 0x96, 0x15, 0x15, 0x3F}};
    EXPECT_EQ(toString(clsid), "{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}");
    EXPECT_EQ(parseGuid("{8cc8931b-b658-4bfd-8ac7-db0c9615153f}"), clsid);
    EXPECT_EQ(toString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
    for (const char* bad :
         {"", "8CC8931B-B658-4BFD-8AC7-DB0C9615153F", "{8CC8931B-B658-4BFD-8AC7-DB0C9615153}",
          "{8CC8931B-B658-4BFD-8AC7_DB0C9615153F}", "{8CC8931G-B658-4BFD-8AC7-DB0C9615153F}"})
        EXPECT_EQ(parseGuid(bad), std::nullopt) << bad;
}

// Known codes get fixed English text. An unknown code falls back to "Unknown error " followed by
// eight upper-case hex digits.
TEST(ComTypes, StatusDescriptions)
{
    EXPECT_EQ(describeStatus(DISP_E_TYPEMISMATCH), "Type mismatch");
    EXPECT_EQ(describeStatus(static_cast<HRESULT>(0x800A0009u)), "Subscript out of range");
    EXPECT_EQ(describeStatus(static_cast<HRESULT>(0x800A0006u)), "Overflow");
    EXPECT_EQ(describeStatus(HRESULT_FROM_WIN32(ERROR_BADDB)),
              "The configuration registry database is corrupt");
    EXPECT_EQ(describeStatus(static_cast<HRESULT>(0x8004ABCDu)), "Unknown error 0x8004ABCD");
}

} // namespace
} // namespace pelmora::com
