// What registration publishes about the component, fixed at build time.
#pragma once

#include "quorvel/component.h"

namespace quorvel {

struct ClassRecord
{
    const char* name;
    CLSID classId;
    IID defaultInterface;
    const char* defaultInterfaceName;
    const IID* eventInterface; // none
    const char* threadingModel;
};

struct RegistrationRecord
{
    const char* libraryName;
    const char* helpDirectory;
    GUID typeLibrary;
    unsigned short majorVersion;
    unsigned short minorVersion;
    ClassRecord cls;
};

inline constexpr RegistrationRecord kRegistration{
    "Quorvel",
    "",
    kTypeLibraryId,
    1,
    0,
    {"FtClass1", kClassId, kInterfaceId, "_FtClass1", nullptr, "Apartment"},
};

} // namespace quorvel
