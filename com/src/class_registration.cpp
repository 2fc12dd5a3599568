/*
 * Writes, removes and looks up class registrations in the per-user store. registerClass and
 * unregisterClass hold an inter-process lock file beside the store, load it, rewrite or drop four
 * sections per class (the registered identifier, the class, its type library and its default
 * interface) and save the whole store. When writing, a missing store counts as empty.
 * resolveProgId follows an identifier to its class section to yield the class id, the library path
 * and the threading model.
 */
#include "com/class_registration.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelmora::com {
namespace {

// Serialises read-modify-write of the store between processes, so that two registrations at
// once do not lose one another's entries.
class StoreLock
{
public:
    explicit StoreLock(const std::string& storePath)
    {
        const std::string lockPath = storePath + ".lock";
        // The lock file is the store path plus ".lock" and stays on disk. The flock lock lasts
        // until the destructor closes the descriptor; if open fails, the work goes on without a
        // lock.
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // The wait is retried only when a signal interrupts it; any other failure leaves the
            // store unlocked.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd_ = -1;
};

std::string typeLibrarySection(const ClassRegistration& r)
{
    // For example "TypeLib {…} 1.0"; the version is part of the name, so each version of a type
    // library is its own section.
    return "TypeLib " + toString(r.typeLibrary) + " " + std::to_string(r.majorVersion) + "." +
           std::to_string(r.minorVersion);
}

std::string interfaceSection(const ClassRegistration& r)
{
    return "Interface " + toString(r.defaultInterface);
}

// The store as it is, or an empty one when there is none yet.
Status loadForWriting(const std::string& path, RegistrationStore& store)
{
    Status s = RegistrationStore::load(path, store);
    // Turning a missing store into an empty one lets the first registration create the file.
    if (s.hr == kStoreMissing) {
        store = RegistrationStore{};
        return {};
    }
    return s;
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

} // namespace

std::string progIdSection(std::string_view progId)
{
    return "ProgID " + std::string(progId);
}

std::string classSection(REFCLSID clsid)
{
    return "CLSID " + toString(clsid);
}

Status registerClass(const ClassRegistration& r)
{
    // Only absolute paths are stored, so the library is later loaded from exactly this path.
    if (r.libraryPath.empty() || r.libraryPath.front() != '/')
        return {HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                "library path " + quoted(r.libraryPath) + " is not absolute"};
    // The identifier becomes part of a [ProgID …] section name and a value, so blanks, brackets,
    // '=' and line breaks, which would break those lines, are refused.
    if (r.progId.empty() || r.progId.find_first_of(" \t[]=\r\n") != std::string::npos)
        return {E_INVALIDARG, "registered identifier " + quoted(r.progId) + " is not valid"};

    const std::string path = registryPath();
    // The folder is made first because the lock file is created in it.
    if (!makeParentFolders(path))
        return {REGDB_E_WRITEREGDB, "cannot create the folder of registration store " + path +
                                        ": " + std::strerror(errno)};
    // The lock is held until return, so loading, changing and saving form one step as far as other
    // registrations are concerned.
    const StoreLock lock(path);
    RegistrationStore store;
    if (Status s = loadForWriting(path, store); !s.ok())
        return s;

    const std::string clsid = toString(r.clsid);
    const std::string version =
        std::to_string(r.majorVersion) + "." + std::to_string(r.minorVersion);
    // A class registered before under another identifier loses that identifier.
    if (const std::string* old = store.value(classSection(r.clsid), "ProgID");
        old != nullptr && !equalsIgnoringCase(*old, r.progId)) {
        // The old identifier's section is dropped only while it still points at this class;
        // otherwise it now belongs to another class.
        const std::string* target = store.value(progIdSection(*old), "CLSID");
        if (target != nullptr && equalsIgnoringCase(*target, clsid))
            store.remove(progIdSection(*old));
    }

    RegistrationStore::Section progId{progIdSection(r.progId), {}};
    progId.set("CLSID", clsid);
    // put replaces the whole section, so keys left over from an earlier registration disappear.
    store.put(std::move(progId));

    RegistrationStore::Section cls{classSection(r.clsid), {}};
    cls.set("Name", r.className);
    cls.set("ProgID", r.progId);
    cls.set("InprocServer32", r.libraryPath);
    cls.set("ThreadingModel", r.threadingModel);
    cls.set("TypeLib", toString(r.typeLibrary));
    cls.set("Version", version);
    store.put(std::move(cls));

    RegistrationStore::Section lib{typeLibrarySection(r), {}};
    lib.set("Name", r.typeLibraryName);
    lib.set("Path", r.libraryPath);
    lib.set("HelpDir", r.helpDirectory);
    store.put(std::move(lib));

    RegistrationStore::Section itf{interfaceSection(r), {}};
    itf.set("Name", r.interfaceName);
    itf.set("TypeLib", toString(r.typeLibrary));
    itf.set("Version", version);
    store.put(std::move(itf));

    return store.save(path);
}

Status unregisterClass(const ClassRegistration& r)
{
    const std::string path = registryPath();
    RegistrationStore store;
    // A first load without the lock returns early on a missing store, so no lock file is created
    // when there is nothing to remove.
    Status s = RegistrationStore::load(path, store);
    if (s.hr == kStoreMissing)
        return {};
    if (!s.ok())
        return s;
    const StoreLock lock(path);
    // The store is loaded again under the lock, since it may have changed since the first load.
    if (s = RegistrationStore::load(path, store); s.hr == kStoreMissing)
        return {};
    if (!s.ok())
        return s;

    bool changed = false;
    const std::string clsid = toString(r.clsid);
    // As in registerClass, the identifier section goes only if it points at this class.
    if (const std::string* target = store.value(progIdSection(r.progId), "CLSID");
        target != nullptr && equalsIgnoringCase(*target, clsid))
        changed |= store.remove(progIdSection(r.progId));
    changed |= store.remove(classSection(r.clsid));
    changed |= store.remove(typeLibrarySection(r));
    changed |= store.remove(interfaceSection(r));
    // When no section was removed the file is left untouched.
    if (!changed)
        return {};
    return store.save(path);
}

Status resolveProgId(const RegistrationStore& store, const std::string& storePath,
                     std::string_view progId, ResolvedClass& resolved)
{
    const std::string* clsidText = store.value(progIdSection(progId), "CLSID");
    // Checking the section itself separates an unregistered identifier from a registered one whose
    // CLSID entry is missing or unreadable, which is reported as malformed.
    if (store.section(progIdSection(progId)) == nullptr)
        return {CO_E_CLASSSTRING,
                quoted(progId) + " is not registered in registration store " + storePath};
    const auto clsid = clsidText == nullptr ? std::nullopt : parseGuid(*clsidText);
    if (!clsid)
        return {kStoreMalformed, "[" + progIdSection(progId) + "] in registration store " +
                                     storePath + " has no valid CLSID entry"};
    const RegistrationStore::Section* cls = store.section(classSection(*clsid));
    if (cls == nullptr)
        return {REGDB_E_CLASSNOTREG, "class " + toString(*clsid) + " of " + quoted(progId) +
                                         " is not registered in registration store " + storePath};
    const std::string* library = cls->value("InprocServer32");
    // An empty library entry fails like a missing one.
    if (library == nullptr || library->empty())
        return {REGDB_E_CLASSNOTREG, "class " + toString(*clsid) + " of " + quoted(progId) +
                                         " has no InprocServer32 entry in registration store " +
                                         storePath};
    resolved.clsid = *clsid;
    resolved.libraryPath = *library;
    const std::string* threading = cls->value("ThreadingModel");
    // A missing threading model yields an empty string.
    resolved.threadingModel = threading == nullptr ? std::string() : *threading;
    return {};
}

} // namespace pelmora::com
