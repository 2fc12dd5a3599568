/*
 * Implements the creatable object: reference counting, the four IDispatch members passed on to the
 * dispatch host, and ConvertTypeC, which reads a one-dimensional byte array and hands it to
 * decodeFrame. Each object counts itself in ModuleState from construction to destruction, so
 * DllCanUnloadNow refuses while any object is alive. statusOf turns a decoding error into the
 * language runtime's trappable status. Through the table that status is the call's result;
 * dispatchInvoke turns it into exception details for late-bound callers.
 */
#include "ft_class1.h"

#include "automation_text.h"
#include "dispatch_host.h"
#include "module_state.h"
#include "quorvel/decode.h"

#include <cstdint>

namespace quorvel::component {
namespace {

HRESULT statusOf(DecodeError error) noexcept
{
    // Called only after None has been ruled out, so every error other than Overflow maps to the
    // subscript status.
    return error == DecodeError::Overflow ? kOverflow : kSubscriptOutOfRange;
}

// The extra reference an object holds on itself while a call runs.
class CallReference
{
public:
    // The destructor's Release may be the last one and delete the object, so the guard must
    // outlive every use of the object in the call.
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
        // All three identifiers yield the same pointer, and the reference is taken before it is
        // handed out.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FtClass1::AddRef()
{
    // fetch_add returns the old count, so one is added to report the new count, as Release reports
    // the remaining one.
    return references_.fetch_add(1) + 1;
}

ULONG STDMETHODCALLTYPE FtClass1::Release()
{
    const ULONG remaining = references_.fetch_sub(1) - 1;
    // Deleting at zero runs the private destructor, which tells ModuleState the object is gone.
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT STDMETHODCALLTYPE FtClass1::GetTypeInfoCount(UINT* count)
{
    return dispatchTypeInfoCount(count);
}

HRESULT STDMETHODCALLTYPE FtClass1::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info)
{
    return dispatchTypeInfo(index, lcid, info);
}

HRESULT STDMETHODCALLTYPE FtClass1::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                  LCID lcid, DISPID* ids)
{
    return dispatchIdsOfNames(riid, names, count, lcid, ids);
}

HRESULT STDMETHODCALLTYPE FtClass1::Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags,
                                           DISPPARAMS* params, VARIANT* result,
                                           EXCEPINFO* exception, UINT* argError)
{
    return dispatchInvoke(this, member, riid, lcid, flags, params, result, exception, argError);
}

HRESULT STDMETHODCALLTYPE FtClass1::ConvertTypeC(SAFEARRAY** byteBuffer, BSTR* result)
{
    // The output is cleared first, so the caller sees null after every failure that follows.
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
        // An element wider than one byte cannot be read as a byte: this is the only array fault
        // reported as a type mismatch rather than left to the decoding.
        if (SafeArrayGetElemsize(array) != 1)
            return DISP_E_TYPEMISMATCH;
        LONG lower = 0;
        void* data = nullptr;
        if (FAILED(SafeArrayGetLBound(array, 1, &lower)))
            return kSubscriptOutOfRange;
        // The data stays locked until the unaccess below. No return comes between here and that
        // call, so the lock is always undone.
        if (const HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr))
            return hr;
        accessed = true;
        // The element count itself, not the distance between the bounds: an empty array at
        // the lowest bound has an upper bound that wraps round to the highest.
        elements = {static_cast<const std::uint8_t*>(data), array->rgsabound[0].cElements, lower};
    }
    const Decoded decoded = decodeFrame(elements);
    // The lock is released before the error check, so a failed decoding never leaves the array
    // locked.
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
    // Unlike ConvertTypeC, an allocation failure is not reported: a null result stands for the
    // empty text.
    return S_OK;
}

} // namespace quorvel::component
