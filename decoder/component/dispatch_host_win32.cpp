// Late binding through the platform: the type information of _FtClass1 from the type library
// inside this DLL drives GetIDsOfNames and Invoke.
#include "automation_text.h"
#include "dispatch_host.h"
#include "module_file.h"

namespace quorvel::component {
namespace {

// Loaded at the first late-bound use and kept until the component may be unloaded.
SRWLOCK cacheLock = SRWLOCK_INIT;
ITypeInfo* cachedInfo = nullptr;

// The type information of _FtClass1 as the library hands it out for the dual interface: its
// dispatch view, which DispInvoke maps to the table of operations.
HRESULT loadTypeInfo(ITypeInfo** out)
{
    *out = nullptr;
    const std::wstring file = moduleFile();
    if (file.empty())
        return TYPE_E_CANTLOADLIBRARY;
    ITypeLib* library = nullptr;
    const HRESULT hr = LoadTypeLibEx(file.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr))
        return hr;
    const HRESULT found = library->GetTypeInfoOfGuid(kInterfaceId, out);
    library->Release();
    return found;
}

// A reference of its own for the caller to release.
HRESULT typeInfo(ITypeInfo** out)
{
    AcquireSRWLockExclusive(&cacheLock);
    HRESULT hr = S_OK;
    if (cachedInfo == nullptr)
        hr = loadTypeInfo(&cachedInfo);
    if (SUCCEEDED(hr)) {
        cachedInfo->AddRef();
        *out = cachedInfo;
    }
    ReleaseSRWLockExclusive(&cacheLock);
    return hr;
}

} // namespace

HRESULT dispatchTypeInfoCount(UINT* count)
{
    if (count == nullptr)
        return E_INVALIDARG;
    *count = 1;
    return S_OK;
}

HRESULT dispatchTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (info == nullptr)
        return E_INVALIDARG;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    return typeInfo(info);
}

HRESULT dispatchIdsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    if (const HRESULT hr = typeInfo(&info); FAILED(hr))
        return hr;
    const HRESULT hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
}

HRESULT dispatchInvoke(_FtClass1* object, DISPID member, REFIID riid, LCID, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    if (const HRESULT hr = typeInfo(&info); FAILED(hr))
        return hr;
    EXCEPINFO raised{};
    HRESULT hr = DispInvoke(object, info, member, flags, params, result, &raised, argError);
    info->Release();
    HRESULT status = hr;
    if (hr == DISP_E_EXCEPTION) {
        if (raised.pfnDeferredFillIn != nullptr)
            raised.pfnDeferredFillIn(&raised);
        status = raised.scode;
    } else if (hr != kSubscriptOutOfRange && hr != kOverflow) {
        return hr;
    }
    // The method sets no error object: the texts come from here.
    if (raised.bstrDescription == nullptr &&
        (status == kSubscriptOutOfRange || status == kOverflow)) {
        SysFreeString(raised.bstrSource);
        SysFreeString(raised.bstrHelpFile);
        describeFailure(status, raised);
    }
    if (exception == nullptr) {
        SysFreeString(raised.bstrSource);
        SysFreeString(raised.bstrDescription);
        SysFreeString(raised.bstrHelpFile);
        return FAILED(status) ? status : DISP_E_EXCEPTION; // the status itself still tells
    }
    *exception = raised;
    return DISP_E_EXCEPTION;
}

void releaseDispatchHost() noexcept
{
    AcquireSRWLockExclusive(&cacheLock);
    ITypeInfo* info = cachedInfo;
    cachedInfo = nullptr;
    ReleaseSRWLockExclusive(&cacheLock);
    if (info != nullptr)
        info->Release();
}

} // namespace quorvel::component
