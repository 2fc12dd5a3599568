#include "com/creation.h"
#include "com/self_registration.h"
#include "platform/component_host.h"

namespace pelmora {

// The project's object model keeps one registration store per user.
com::Status registerComponentLibrary(const std::string& library, const char*,
                                     const RegistrationLog&)
{
    const com::SelfRegistration reg = com::callSelfRegistration(library, false);
    if (!reg.status.ok())
        return reg.status;
    com::refreshRegistrations();
    return {};
}

} // namespace pelmora
