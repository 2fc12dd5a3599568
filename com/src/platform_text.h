// What the shared client needs from each platform: text conversions between UTF-8 and the
// object model's strings, and the system's text for a status.
#pragma once

#include "com/platform.h"

#include <string>
#include <string_view>

namespace pelmora::com::detail {

using OleString = std::basic_string<OLECHAR>;

OleString oleText(std::string_view utf8);
// A null BSTR is the empty text.
std::u16string textOf(BSTR text);
std::string utf8Of(std::u16string_view text);
// The system's text for a status without its line end; empty when the system has none.
std::string systemText(HRESULT hr);

} // namespace pelmora::com::detail
