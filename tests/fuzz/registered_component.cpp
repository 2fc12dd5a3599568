#include "registered_component.h"

#include "com/self_registration.h"
#include "fuzz_check.h"

#include <dlfcn.h>

namespace pelmora::fuzz {

RegisteredComponent::RegisteredComponent()
{
    // Registration loads and unloads the library; this hold keeps it mapped throughout.
    FUZZ_CHECK(::dlopen(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL) != nullptr);
    FUZZ_CHECK(com::callSelfRegistration(QUORVEL_LIBRARY_PATH, false).status.ok());
}

} // namespace pelmora::fuzz
