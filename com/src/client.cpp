/*
 * Calls automation methods that take one byte array and return text. callByName creates the object
 * by its registered identifier and looks up the method's dispatch id. It then copies the bytes
 * into a VT_UI1 vector and passes it by reference through invokeWithArray. invokeWithArray turns
 * the return value, a method exception or a failure status into a CallResult whose invokeStatus
 * keeps what Invoke itself returned, so a non-text return can be told from a failed call.
 */
#include "com/client.h"

#include "platform_text.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace pelmora::com {
namespace {

// Takes the method's status, source and description out of EXCEPINFO and frees its strings.
void takeException(EXCEPINFO& info, CallResult& result)
{
    // The callee may defer filling in the fields; this completes them before they are read.
    if (info.pfnDeferredFillIn != nullptr)
        info.pfnDeferredFillIn(&info);
    // scode takes precedence; otherwise wCode is placed under 0x800A0000, so wCode 5 gives
    // 0x800A0005.
    if (info.scode != 0)
        result.hr = info.scode;
    else if (info.wCode != 0)
        result.hr = static_cast<HRESULT>(0x800A0000u | info.wCode);
    result.source = detail::utf8Of(detail::textOf(info.bstrSource));
    result.description = detail::utf8Of(detail::textOf(info.bstrDescription));
    // The strings are copied above and freed here; nothing else frees them.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
}

struct ReleaseObject
{
    void operator()(IDispatch* object) const noexcept { object->Release(); }
};

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

} // namespace

std::string CallResult::utf8() const
{
    return detail::utf8Of(text);
}

SAFEARRAY* createByteArray(std::span<const std::uint8_t> bytes, std::int32_t lowerBound)
{
    // The element count must fit the ULONG that SafeArrayCreateVector takes.
    if (bytes.size() > UINT32_MAX)
        return nullptr;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    // An empty input gives an empty vector with nothing copied; the array is still returned.
    if (array != nullptr && !bytes.empty() && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(array);
    }
    return array;
}

CallResult invokeWithArray(IDispatch* object, DISPID id, SAFEARRAY*& array, InvokeDetail detail)
{
    VARIANT argument;
    VariantInit(&argument);
    // By reference, the callee may replace the array; pparray points at the caller's pointer so
    // the replacement reaches it.
    argument.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    argument.pparray = &array;
    // One positional argument and no named ones.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    CallResult result;

    // In status-only mode no slots for the return value or an exception are passed, so
    // result.text, source and description stay empty unless the status fails.
    if (detail == InvokeDetail::statusOnly) {
        result.hr = result.invokeStatus = object->Invoke(
            id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    } else {
        VARIANT value;
        VariantInit(&value);
        EXCEPINFO exception{};
        UINT argError = 0;
        result.hr = result.invokeStatus =
            object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &value,
                           &exception, &argError);
        if (result.hr == DISP_E_EXCEPTION) {
            takeException(exception, result);
        } else if (SUCCEEDED(result.hr) && value.vt != VT_BSTR) {
            result.hr = DISP_E_TYPEMISMATCH;
            result.description = "the method returned no text";
        } else if (SUCCEEDED(result.hr)) {
            result.text = detail::textOf(value.bstrVal);
        }
        // The returned string was copied into result.text, so the variant's copy is freed here.
        VariantClear(&value);
    }
    if (FAILED(result.hr) && result.description.empty())
        result.description = describeStatus(result.hr);
    return result;
}

CallResult callByName(std::string_view progId, std::string_view method,
                      std::span<const std::uint8_t> bytes, std::int32_t lowerBound)
{
    CallResult result;
    IDispatch* raw = nullptr;
    if (Status s = createObject(progId, &raw); !s.ok()) {
        result.hr = s.hr;
        result.description = std::move(s.description);
        return result;
    }
    // From here the object is released on every return path.
    const std::unique_ptr<IDispatch, ReleaseObject> object(raw);

    detail::OleString name = detail::oleText(method);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    result.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result.hr)) {
        result.description =
            quoted(progId) + " has no method " + quoted(method) + ": " + describeStatus(result.hr);
        return result;
    }

    SAFEARRAY* array = createByteArray(bytes, lowerBound);
    if (array == nullptr) {
        result.hr = E_OUTOFMEMORY;
        result.description = describeStatus(result.hr);
        return result;
    }
    result = invokeWithArray(object.get(), id, array);
    // The array went in and out: whatever the callee left in its place is destroyed.
    SafeArrayDestroy(array);
    // The generic text set in invokeWithArray is replaced with one naming the method, but only
    // when Invoke itself succeeded.
    if (result.hr == DISP_E_TYPEMISMATCH && SUCCEEDED(result.invokeStatus))
        result.description = quoted(method) + " returned no text";
    return result;
}

} // namespace pelmora::com
