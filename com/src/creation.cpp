/*
 * Creates objects from the registration store: the identifier is resolved through the cached
 * store, the registered library's class factory is obtained through the module cache, and the
 * factory makes an IDispatch instance. Any failure after resolution drops the cached store, so the
 * next call reads the file afresh.
 */
#include "com/creation.h"

#include "com/class_registration.h"
#include "com/registration_store.h"
#include "module_cache.h"
#include "store_cache.h"

namespace pelmora::com {

Status createObject(std::string_view progId, IDispatch** object)
{
    if (object == nullptr)
        return {E_POINTER, "no place for the object"};
    *object = nullptr;

    const std::string storePath = registryPath();
    ResolvedClass cls;
    if (Status s = StoreCache::instance().resolve(storePath, progId, cls); !s.ok())
        return s;

    void* factoryPointer = nullptr;
    if (Status s = ModuleCache::instance().getClassObject(cls.libraryPath, progId, cls.clsid,
                                                          IID_IClassFactory, &factoryPointer);
        !s.ok()) {
        // The cached registration may point at a library that has since moved or been
        // re-registered, so the store is read again on the next call.
        refreshRegistrations();
        return s;
    }
    auto* factory = static_cast<IClassFactory*>(factoryPointer);
    void* instance = nullptr;
    const HRESULT hr = factory->CreateInstance(nullptr, IID_IDispatch, &instance);
    // The factory's reference is released whether or not creation succeeded.
    factory->Release();
    if (FAILED(hr) || instance == nullptr) {
        refreshRegistrations();
        // A success that returns no object is reported as E_POINTER.
        return {FAILED(hr) ? hr : E_POINTER,
                "the class factory of \"" + std::string(progId) +
                    "\" created no object: " + describeStatus(FAILED(hr) ? hr : E_POINTER)};
    }
    *object = static_cast<IDispatch*>(instance);
    return {};
}

void refreshRegistrations()
{
    StoreCache::instance().invalidate();
}

std::size_t freeUnusedLibraries()
{
    // Returns what the module cache reports, a count of libraries.
    return ModuleCache::instance().freeUnused();
}

std::vector<std::string> loadedLibraries()
{
    return ModuleCache::instance().loaded();
}

} // namespace pelmora::com
