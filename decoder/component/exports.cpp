// The four entry points of an in-process component; nothing else leaves the library.
#include "dispatch_host.h"
#include "ft_class1_factory.h"
#include "module_state.h"
#include "quorvel/registration_record.h"
#include "registration_host.h"

using quorvel::component::FtClass1Factory;
using quorvel::component::ModuleState;

extern "C" {

QUORVEL_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer()
{
    return quorvel::component::registerServer(quorvel::kRegistration);
}

QUORVEL_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return quorvel::component::unregisterServer(quorvel::kRegistration);
}

QUORVEL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                        LPVOID* object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(rclsid, quorvel::kRegistration.cls.classId))
        return CLASS_E_CLASSNOTAVAILABLE;
    return FtClass1Factory::instance().QueryInterface(riid, object);
}

QUORVEL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    if (!ModuleState::canUnload())
        return S_FALSE;
    quorvel::component::releaseDispatchHost();
    return S_OK;
}

} // extern "C"
