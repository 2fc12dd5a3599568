// Late binding without a platform host: the class's one method, mapped by hand.
#include "automation_text.h"
#include "dispatch_host.h"

#include <cstdint>
#include <string_view>

namespace quorvel::component {
namespace {

// Late binding looks names up without regard to case.
bool sameName(const OLECHAR* name, std::string_view expected) noexcept
{
    if (name == nullptr)
        return false;
    for (char e : expected) {
        auto c = static_cast<std::uint32_t>(*name++);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        auto x = static_cast<std::uint32_t>(static_cast<unsigned char>(e));
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (c != x)
            return false;
    }
    return *name == 0;
}

} // namespace

HRESULT dispatchTypeInfoCount(UINT* count)
{
    if (count == nullptr)
        return E_INVALIDARG;
    *count = 0; // names are resolved by GetIDsOfNames; no type information is handed out
    return S_OK;
}

HRESULT dispatchTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info == nullptr)
        return E_INVALIDARG;
    *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT dispatchIdsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (count == 0)
        return S_OK;
    if (names == nullptr || ids == nullptr)
        return E_INVALIDARG;
    ids[0] = sameName(names[0], kMethodName) ? kConvertTypeCDispId : DISPID_UNKNOWN;
    // Further names would be named arguments, which the method does not take.
    for (UINT i = 1; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT dispatchInvoke(_FtClass1* object, DISPID member, REFIID riid, LCID, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (member != kConvertTypeCDispId || (flags & DISPATCH_METHOD) == 0)
        return DISP_E_MEMBERNOTFOUND;
    if (params == nullptr)
        return E_INVALIDARG;
    if (params->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    if (params->cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    if (params->rgvarg == nullptr)
        return E_INVALIDARG;
    VARIANTARG& argument = params->rgvarg[0];
    if (argument.vt != (VT_ARRAY | VT_UI1 | VT_BYREF)) {
        if (argError != nullptr)
            *argError = 0;
        return DISP_E_TYPEMISMATCH;
    }
    if (argument.pparray == nullptr)
        return E_INVALIDARG;

    BSTR text = nullptr;
    const HRESULT hr = object->ConvertTypeC(argument.pparray, &text);
    if (FAILED(hr)) {
        if (exception == nullptr)
            return hr; // no place for the exception: the status itself still tells
        return describeFailure(hr, *exception) ? DISP_E_EXCEPTION : hr;
    }
    if (result != nullptr) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = text;
    } else {
        SysFreeString(text);
    }
    return S_OK;
}

void releaseDispatchHost() noexcept {}

} // namespace quorvel::component
