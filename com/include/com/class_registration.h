// What registering an in-process class publishes, and how a registered identifier
// leads back to the class and its library.
#pragma once

#include "com/guid.h"
#include "com/hresult.h"
#include "com/registration_store.h"

#include <string>
#include <string_view>

namespace pelmora::com {

struct ClassRegistration
{
    std::string progId; // "Library.Class"
    CLSID clsid{};
    std::string className;
    std::string libraryPath;    // absolute
    std::string threadingModel; // "Apartment"
    IID defaultInterface{};
    std::string interfaceName;
    GUID typeLibrary{};
    std::string typeLibraryName;
    USHORT majorVersion = 1;
    USHORT minorVersion = 0;
    std::string helpDirectory;
};

// Writes (or replaces) the entries of one class in the store at registryPath(); other
// entries are kept. A missing store is created; an unreadable or malformed one is left alone.
// Creations in this process see the change after refreshRegistrations() (creation.h).
Status registerClass(const ClassRegistration& registration);
// Removes the entries of that class; the identifier is removed only while it still leads to
// this class. Nothing registered is no failure.
Status unregisterClass(const ClassRegistration& registration);

struct ResolvedClass
{
    CLSID clsid{};
    std::string libraryPath;
    std::string threadingModel;
};

// "Quorvel.FtClass1" -> class identifier -> library. `storePath` is only used in messages.
Status resolveProgId(const RegistrationStore& store, const std::string& storePath,
                     std::string_view progId, ResolvedClass& resolved);

// Section names of the store.
std::string progIdSection(std::string_view progId);
std::string classSection(REFCLSID clsid);

} // namespace pelmora::com
