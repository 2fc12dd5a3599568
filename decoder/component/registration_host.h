// Writing and removing the component's registration, which the platform's host does.
#pragma once

#include "quorvel/registration_record.h"

namespace quorvel::component {

// Registers the class of `record` as living in this very library.
HRESULT registerServer(const RegistrationRecord& record);
HRESULT unregisterServer(const RegistrationRecord& record);

} // namespace quorvel::component
