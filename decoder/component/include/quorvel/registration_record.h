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
    // Written as the class's ThreadingModel value.
    const char* threadingModel;
};

struct RegistrationRecord
{
    const char* libraryName;
    // Passed as the help directory when the type library is registered; an empty text goes through
    // as an empty string.
    const char* helpDirectory;
    GUID typeLibrary;
    unsigned short majorVersion;
    unsigned short minorVersion;
    ClassRecord cls;
};

// The registered identifier is built from libraryName and cls.name, giving Quorvel.FtClass1, the
// same text as kProgId.
inline constexpr RegistrationRecord kRegistration{
    .libraryName = "Quorvel",
    .helpDirectory = "",
    .typeLibrary = kTypeLibraryId,
    .majorVersion = 1,
    .minorVersion = 0,
    .cls =
        {
            .name = "FtClass1",
            .classId = kClassId,
            .defaultInterface = kInterfaceId,
            .defaultInterfaceName = "_FtClass1",
            .eventInterface = nullptr,
            .threadingModel = "Apartment",
        },
};

} // namespace quorvel
