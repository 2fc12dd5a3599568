#include "ft_class1.h"

#include "module_state.h"
#include "quorvel/decode.h"

#include <cstdint>
#include <string_view>

namespace quorvel::component {
namespace {

// An ASCII text as an automation string; null (the empty text) when out of memory.
BSTR toBstr(std::string_view text)
{
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (out == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<OLECHAR>(static_cast<unsigned char>(text[i]));
    return out;
}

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

HRESULT statusOf(DecodeError error) noexcept
{
    return error == DecodeError::Overflow ? kOverflow : kSubscriptOutOfRange;
}

const char* descriptionOf(HRESULT hr) noexcept
{
    return hr == kOverflow ? "Overflow" : "Subscript out of range";
}

// The extra reference an object holds on itself while a call runs.
class CallReference
{
public:
    explicit CallReference(IUnknown* object) noexcept : object_(object) { object_->AddRef(); }
    ~CallReference() { object_->Release(); }
    CallReference(const CallReference&) = delete;
    CallReference& operator=(const CallReference&) = delete;

private:
    IUnknown* object_;
};

} // namespace

FtClass1::FtClass1() noexcept
{
    ModuleState::objectCreated();
}

FtClass1::~FtClass1()
{
    ModuleState::objectDestroyed();
}

HRESULT STDMETHODCALLTYPE FtClass1::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, kInterfaceId)) {
        *object = static_cast<_FtClass1*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FtClass1::AddRef()
{
    return references_.fetch_add(1) + 1;
}

ULONG STDMETHODCALLTYPE FtClass1::Release()
{
    const ULONG remaining = references_.fetch_sub(1) - 1;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT STDMETHODCALLTYPE FtClass1::GetTypeInfoCount(UINT* count)
{
    if (count == nullptr)
        return E_INVALIDARG;
    *count = 0; // names are resolved by GetIDsOfNames; no type information is handed out
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FtClass1::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info == nullptr)
        return E_INVALIDARG;
    *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE FtClass1::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                                  DISPID* ids)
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

HRESULT STDMETHODCALLTYPE FtClass1::Invoke(DISPID member, REFIID riid, LCID, WORD flags,
                                           DISPPARAMS* params, VARIANT* result,
                                           EXCEPINFO* exception, UINT* argError)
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
    const HRESULT hr = ConvertTypeC(argument.pparray, &text);
    if (hr == kSubscriptOutOfRange || hr == kOverflow) {
        if (exception == nullptr)
            return hr; // no place for the exception: the status itself still tells
        *exception = EXCEPINFO{};
        exception->bstrSource = SysAllocString(OLESTR("Quorvel"));
        exception->bstrDescription = toBstr(descriptionOf(hr));
        exception->scode = hr;
        return DISP_E_EXCEPTION;
    }
    if (FAILED(hr))
        return hr;
    if (result != nullptr) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = text;
    } else {
        SysFreeString(text);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FtClass1::ConvertTypeC(SAFEARRAY** byteBuffer, BSTR* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    if (byteBuffer == nullptr)
        return E_POINTER;
    const CallReference self(this);

    // An array that is missing or has other than one dimension has no element a stage can
    // read: the decoding reports the subscript error for it.
    SAFEARRAY* array = *byteBuffer;
    ByteElements elements;
    bool accessed = false;
    if (array != nullptr && SafeArrayGetDim(array) == 1) {
        if (SafeArrayGetElemsize(array) != 1)
            return DISP_E_TYPEMISMATCH;
        LONG lower = 0;
        void* data = nullptr;
        if (FAILED(SafeArrayGetLBound(array, 1, &lower)))
            return kSubscriptOutOfRange;
        if (const HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr))
            return hr;
        accessed = true;
        // The element count itself, not the distance between the bounds: an empty array at
        // the lowest bound has an upper bound that wraps round to the highest.
        elements = {static_cast<const std::uint8_t*>(data), array->rgsabound[0].cElements, lower};
    }
    const Decoded decoded = decodeFrame(elements);
    if (accessed)
        SafeArrayUnaccessData(array);
    if (decoded.error != DecodeError::None)
        return statusOf(decoded.error);

    *result = toBstr(decoded.readingText);
    return *result == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT STDMETHODCALLTYPE FtClass1::DecodeDigit(BYTE first, BYTE second, BSTR* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = toBstr(decodeDigit(first, second));
    return S_OK;
}

} // namespace quorvel::component
