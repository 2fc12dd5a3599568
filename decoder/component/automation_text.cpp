/*
 * Builds an EXCEPINFO, with source and description as BSTRs, for the two automation errors that
 * kSubscriptOutOfRange and kOverflow name.
 */
#include "automation_text.h"

#include "quorvel/component.h"

namespace quorvel::component {

BSTR toBstr(std::string_view text)
{
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (out == nullptr)
        return nullptr;
    // Each byte widens to one character, so only ASCII text converts faithfully.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    return out;
}

bool describeFailure(HRESULT hr, EXCEPINFO& exception)
{
    // Any other status gets no exception information, and exception is left untouched.
    if (hr != kSubscriptOutOfRange && hr != kOverflow)
        return false;
    exception = EXCEPINFO{};
    exception.bstrSource = toBstr("Quorvel");
    exception.bstrDescription = toBstr(hr == kOverflow ? "Overflow" : "Subscript out of range");
    exception.scode = hr;
    return true;
}

} // namespace quorvel::component
