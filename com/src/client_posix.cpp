// The shared client over the project's object model: its strings are UTF-16 already, and a
// thread needs no set-up before it creates objects. createObject lives in creation.cpp.
#include "com/client.h"
#include "platform_text.h"

namespace pelmora::com {

Apartment::Apartment() = default;
Apartment::~Apartment() = default;

namespace detail {

OleString oleText(std::string_view utf8)
{
    return fromUtf8(utf8);
}

std::u16string textOf(BSTR text)
{
    return std::u16string(bstrView(text));
}

std::string utf8Of(std::u16string_view text)
{
    return toUtf8(text);
}

} // namespace detail
} // namespace pelmora::com
