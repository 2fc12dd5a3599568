// A caller's side of one late-bound call: create an object by its registered identifier, call
// a method by name with one byte array passed by reference, release the object.
#pragma once

#include "com/hresult.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelmora::com {

struct CallResult
{
    HRESULT hr = S_OK;   // for a failure raised inside the method, the method's own status
    std::u16string text; // the returned text; empty on failure
    std::string description;

    bool ok() const noexcept { return SUCCEEDED(hr); }
    std::string utf8() const;
};

// One object per call, on purpose: the object lives for exactly this call. The bytes are
// copied into an array numbered from `lowerBound`; the method sees that array by reference.
CallResult callByName(std::string_view progId, std::string_view method,
                      std::span<const std::uint8_t> bytes, std::int32_t lowerBound = 0);

} // namespace pelmora::com
