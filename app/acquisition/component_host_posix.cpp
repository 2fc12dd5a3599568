/*
 * Creates the component once by its identifier and releases it, reporting only whether that
 * worked. A library is registered by calling its own registration entry point, and the
 * registrations are then refreshed so that later creation can find it.
 */
#include "com/creation.h"
#include "com/self_registration.h"
#include "component_host.h"

namespace pelmora {

ComponentHostResult createComponentOnce(const char* progId)
{
    IDispatch* object = nullptr;
    const com::Status status = com::createObject(progId, &object);
    if (object != nullptr)
        object->Release();
    return {status.ok(), status.description};
}

ComponentHostResult registerComponentLibrary(const std::string& library, const char*)
{
    const com::SelfRegistration reg = com::callSelfRegistration(library, false);
    if (!reg.status.ok())
        return {false, reg.status.description};
    com::refreshRegistrations();
    return {};
}

} // namespace pelmora
