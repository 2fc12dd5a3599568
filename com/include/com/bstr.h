// Automation strings: UTF-16 text preceded by its length in bytes (32 bits) and followed by
// a NUL character; a BSTR points at the text. Allocated with malloc, so a string made in one
// module may be freed in another.
#pragma once

#include "com/base_types.h"

#include <memory>
#include <string>
#include <string_view>

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
// `length` characters of `text`, or zeroed characters when text is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace pelmora::com {

BSTR allocBstr(std::u16string_view text);
// Text as UTF-16 view; a null BSTR is the empty text.
std::u16string_view bstrView(BSTR text);

std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

struct BstrFree
{
    void operator()(OLECHAR* text) const noexcept { SysFreeString(text); }
};
using UniqueBstr = std::unique_ptr<OLECHAR, BstrFree>;

} // namespace pelmora::com
