// A caller's side of one late-bound call: create an object by its registered identifier, call
// a method by name with one byte array passed by reference, release the object. The same
// source serves both platforms: over ole32/oleaut32 on Windows, over the project's object
// model elsewhere.
#pragma once

#include "com/platform.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelmora::com {

struct CallResult
{
    HRESULT hr = S_OK; // for a failure raised inside the method, the method's own status
    // What Invoke itself returned: DISP_E_EXCEPTION when the method raised an error; S_OK when
    // the call did not get as far as Invoke.
    HRESULT invokeStatus = S_OK;
    std::u16string text;     // the returned text; empty on failure
    std::string source;      // the component that raised the error, when it said
    std::string description; // what went wrong, with the system's text for the status

    bool ok() const noexcept { return SUCCEEDED(hr); }
    std::string utf8() const;
};

// The calling thread's single-threaded apartment (Windows), entered on construction and left
// on destruction; objects are created and called on that thread only. Elsewhere a thread
// needs no set-up and this does nothing.
class Apartment
{
public:
    Apartment();
    ~Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    const Status& status() const noexcept { return status_; }

private:
    Status status_;
};

// "Quorvel.FtClass1" -> class identifier -> in-process server -> IDispatch. On failure
// *object is null and the description says what is missing.
Status createObject(std::string_view progId, IDispatch** object);

// A vector of unsigned bytes numbered from `lowerBound`, holding a copy of `bytes`; null when
// out of memory. The caller destroys it.
SAFEARRAY* createByteArray(std::span<const std::uint8_t> bytes, std::int32_t lowerBound);

// Whether Invoke gets places for the result and for the method's error.
enum class InvokeDetail {
    full,       // result text, and the method's own status and description on failure
    statusOnly, // no result, no EXCEPINFO: the status Invoke returns is all there is
};

// Calls method `id` of `object` with `array` passed by reference (VT_ARRAY|VT_UI1|VT_BYREF);
// the array stays the caller's, whatever the callee left in its place.
CallResult invokeWithArray(IDispatch* object, DISPID id, SAFEARRAY*& array,
                           InvokeDetail detail = InvokeDetail::full);

// One object per call, on purpose: the object lives for exactly this call. The bytes are
// copied into an array numbered from `lowerBound`; the method sees that array by reference.
CallResult callByName(std::string_view progId, std::string_view method,
                      std::span<const std::uint8_t> bytes, std::int32_t lowerBound = 0);

} // namespace pelmora::com
