#include "com/client.h"

#include "com/automation.h"
#include "com/creation.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace pelmora::com {
namespace {

// Takes the exception's status and description out of EXCEPINFO and frees its strings.
void takeException(EXCEPINFO& info, CallResult& result)
{
    if (info.pfnDeferredFillIn != nullptr)
        info.pfnDeferredFillIn(&info);
    if (info.scode != 0)
        result.hr = info.scode;
    else if (info.wCode != 0)
        result.hr = static_cast<HRESULT>(0x800A0000u | info.wCode);
    result.description = toUtf8(bstrView(info.bstrDescription));
    if (result.description.empty())
        result.description = describeStatus(result.hr);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
}

struct ReleaseObject
{
    void operator()(IDispatch* object) const noexcept { object->Release(); }
};

} // namespace

std::string CallResult::utf8() const
{
    return toUtf8(text);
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
    const std::unique_ptr<IDispatch, ReleaseObject> object(raw);

    std::u16string name = fromUtf8(method);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    result.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result.hr)) {
        result.description = "\"" + std::string(progId) + "\" has no method \"" +
                             std::string(method) + "\": " + describeStatus(result.hr);
        return result;
    }

    if (bytes.size() > UINT32_MAX) {
        result.hr = E_INVALIDARG;
        result.description = "array too large";
        return result;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size()));
    if (array == nullptr) {
        result.hr = E_OUTOFMEMORY;
        result.description = describeStatus(result.hr);
        return result;
    }
    if (!bytes.empty())
        std::memcpy(array->pvData, bytes.data(), bytes.size());

    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    argument.pparray = &array;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT value;
    VariantInit(&value);
    EXCEPINFO exception{};
    UINT argError = 0;
    result.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &value,
                               &exception, &argError);
    if (result.hr == DISP_E_EXCEPTION) {
        takeException(exception, result);
    } else if (FAILED(result.hr)) {
        result.description = describeStatus(result.hr);
    } else if (value.vt != VT_BSTR) {
        result.hr = DISP_E_TYPEMISMATCH;
        result.description = "\"" + std::string(method) + "\" returned no text";
    } else {
        result.text = bstrView(value.bstrVal);
    }
    VariantClear(&value);
    // The array was passed in and out: destroy whatever the callee left there.
    SafeArrayDestroy(array);
    return result;
}

} // namespace pelmora::com
