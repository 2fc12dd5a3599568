// Registration into the per-user store of the project's object model.
#include "com/class_registration.h"
#include "registration_host.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace quorvel::component {
namespace {

const char kAnchor = 0; // any address inside this library

// The absolute path of this library, whatever path it was loaded by.
std::string thisLibrary()
{
    Dl_info info{};
    // dladdr maps the address of a constant in this library to the file it was loaded from, which
    // may be a relative path.
    if (::dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr)
        return {};
    // realpath allocates the resolved path with malloc, hence the free deleter; if it fails, the
    // empty text is returned.
    const std::unique_ptr<char, decltype(&std::free)> absolute(::realpath(info.dli_fname, nullptr),
                                                               &std::free);
    return absolute ? std::string(absolute.get()) : std::string();
}

pelmora::com::ClassRegistration describe(const RegistrationRecord& record,
                                         const std::string& library)
{
    pelmora::com::ClassRegistration r;
    // Library name, dot, class name, which gives the same text as kProgId.
    r.progId = std::string(record.libraryName) + "." + record.cls.name;
    r.clsid = record.cls.classId;
    r.className = record.cls.name;
    r.libraryPath = library;
    r.threadingModel = record.cls.threadingModel;
    r.defaultInterface = record.cls.defaultInterface;
    r.interfaceName = record.cls.defaultInterfaceName;
    r.typeLibrary = record.typeLibrary;
    r.typeLibraryName = record.libraryName;
    r.majorVersion = record.majorVersion;
    r.minorVersion = record.minorVersion;
    r.helpDirectory = record.helpDirectory;
    return r;
}

} // namespace

HRESULT registerServer(const RegistrationRecord& record)
{
    const std::string library = thisLibrary();
    // Without its own path the class could not point at this library, so registration fails before
    // anything is written.
    if (library.empty())
        return SELFREG_E_CLASS;
    return pelmora::com::registerClass(describe(record, library)).hr;
}

HRESULT unregisterServer(const RegistrationRecord& record)
{
    // Unregistering goes ahead even when the path is unknown, with an empty library path in the
    // description.
    return pelmora::com::unregisterClass(describe(record, thisLibrary())).hr;
}

} // namespace quorvel::component
