/*
 * Serves the single class object of FtClass1 as a function-local static. Its references are
 * counted in ModuleState, not in the object, so AddRef and Release report fixed values and never
 * delete it. CreateInstance builds an object that holds one reference and lets that object's
 * QueryInterface decide what the caller receives. LockServer keeps its own count beside the
 * references.
 */
#include "ft_class1_factory.h"

#include "ft_class1.h"
#include "module_state.h"

#include <new>

namespace quorvel::component {

FtClass1Factory& FtClass1Factory::instance() noexcept
{
    static FtClass1Factory factory;
    return factory;
}

HRESULT STDMETHODCALLTYPE FtClass1Factory::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FtClass1Factory::AddRef()
{
    ModuleState::factoryAcquired();
    return 2;
}

ULONG STDMETHODCALLTYPE FtClass1Factory::Release()
{
    ModuleState::factoryReleased();
    return 1;
}

HRESULT STDMETHODCALLTYPE FtClass1Factory::CreateInstance(IUnknown* outer, REFIID riid,
                                                          void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    auto* instance = new (std::nothrow) FtClass1;
    if (instance == nullptr)
        return E_OUTOFMEMORY;
    // If the interface is refused, the Release below drops the only reference and deletes the new
    // object.
    const HRESULT hr = instance->QueryInterface(riid, object);
    instance->Release(); // the creator's reference, if any, is the one QueryInterface took
    return hr;
}

HRESULT STDMETHODCALLTYPE FtClass1Factory::LockServer(BOOL lock)
{
    if (lock) {
        ModuleState::lock();
        return S_OK;
    }
    // An unlock with no lock outstanding reports E_UNEXPECTED and leaves the count at zero rather
    // than negative.
    return ModuleState::unlock() ? S_OK : E_UNEXPECTED;
}

} // namespace quorvel::component
