// Registration in a store of the test's own, creation by the registered identifier, calls by
// name, and everything that can be missing on the way.
#include "com/class_registration.h"
#include "com/client.h"
#include "com/creation.h"
#include "com/self_registration.h"
#include "quorvel/registration_record.h"
#include "temporary_registry.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pelmora::com {
namespace {

using Bytes = std::vector<std::uint8_t>;
using pelmora::test::TemporaryRegistry;

const Bytes kVolts = {0x10, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F,
                      0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0}; // DCV -1.234
// std::filesystem::canonical throws if the library file is missing, so that shows up at program
// start; registration is expected to store this resolved form.
const std::string kLibrary = std::filesystem::canonical(QUORVEL_LIBRARY_PATH).string();
// The section name used both in checks against registration's output and in stores written by
// hand.
const std::string kClassSection = "CLSID {8CC8931B-B658-4BFD-8AC7-DB0C9615153F}";

// Runs the library's own registration, or unregistration when the flag is set, and returns only
// its status.
Status registerQuorvel(bool unregister = false)
{
    return callSelfRegistration(QUORVEL_LIBRARY_PATH, unregister).status;
}

// A store that leads the identifier to `library`.
std::string storeLeadingTo(std::string_view library)
{
    // A minimal store: a ProgID section mapping the identifier to the class id, and a class
    // section naming `library` as InprocServer32.
    return "[ProgID Quorvel.FtClass1]\n"
           "CLSID={8CC8931B-B658-4BFD-8AC7-DB0C9615153F}\n"
           "[" +
           kClassSection + "]\nInprocServer32=" + std::string(library) +
           "\nThreadingModel=Apartment\n";
}

CallResult convert(const Bytes& bytes, std::int32_t lowerBound = 0)
{
    // callByName creates its own object from the identifier each time, so this also goes through
    // the whole creation path.
    return callByName("Quorvel.FtClass1", "ConvertTypeC", bytes, lowerBound);
}

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

TEST(Creation, RegistrationRoundTrip)
{
    TemporaryRegistry registry;
    ASSERT_EQ(registerQuorvel().hr, S_OK);

    RegistrationStore store;
    ASSERT_TRUE(RegistrationStore::load(registry.path(), store).ok());
    EXPECT_EQ(*store.value("ProgID Quorvel.FtClass1", "CLSID"),
              "{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}");
    EXPECT_EQ(*store.value(kClassSection, "InprocServer32"), kLibrary);
    EXPECT_EQ(*store.value(kClassSection, "ThreadingModel"), "Apartment");
    EXPECT_EQ(*store.value(kClassSection, "TypeLib"), "{AFE594B2-D481-4ABA-BAD7-2C2CD1407478}");
    EXPECT_EQ(*store.value(kClassSection, "Version"), "1.0");
    EXPECT_EQ(*store.value("Interface {A76BEE06-B2CD-4568-8433-435160C50016}", "Name"),
              "_FtClass1");
    EXPECT_EQ(*store.value("TypeLib {AFE594B2-D481-4ABA-BAD7-2C2CD1407478} 1.0", "Name"),
              "Quorvel");
    // The identifier is derived from the record, as the platform derives it.
    EXPECT_EQ(std::string(quorvel::kRegistration.libraryName) + "." +
                  quorvel::kRegistration.cls.name,
              quorvel::kProgId);

    IDispatch* object = nullptr;
    ASSERT_TRUE(createObject("Quorvel.FtClass1", &object).ok());
    // Creation alone is checked here; convert below creates and calls its own object.
    object->Release();
    const CallResult r = convert(kVolts);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.utf8(), "DCV,-1.234E+0\r\n");

    ASSERT_EQ(registerQuorvel(/*unregister=*/true).hr, S_OK);
    ASSERT_TRUE(RegistrationStore::load(registry.path(), store).ok());
    // Unregistering removes every section that registration wrote, leaving an empty store.
    EXPECT_TRUE(store.sections().empty());
    const Status gone = createObject("Quorvel.FtClass1", &object);
    EXPECT_EQ(gone.hr, CO_E_CLASSSTRING);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(contains(gone.description, "\"Quorvel.FtClass1\" is not registered"))
        << gone.description;
    EXPECT_FALSE(convert(kVolts).ok());
}

TEST(Creation, RegistrationKeepsOtherEntriesAndRefusesABrokenStore)
{
    TemporaryRegistry registry;
    // One section from someone else, with a comment line, which registration must keep.
    registry.write("# mine\n[ProgID Other.Thing]\nCLSID={00000000-0000-0000-0000-000000000001}\n");
    ASSERT_EQ(registerQuorvel().hr, S_OK);
    ASSERT_EQ(registerQuorvel().hr, S_OK); // again: replaced, not doubled
    RegistrationStore store;
    ASSERT_TRUE(RegistrationStore::load(registry.path(), store).ok());
    // The other entry plus the four sections registration writes (ProgID, CLSID, Interface and
    // TypeLib) gives 5; registering twice gives no more.
    EXPECT_EQ(store.sections().size(), 5u);
    EXPECT_NE(store.section("ProgID Other.Thing"), nullptr);
    ASSERT_EQ(registerQuorvel(true).hr, S_OK);
    ASSERT_TRUE(RegistrationStore::load(registry.path(), store).ok());
    ASSERT_EQ(store.sections().size(), 1u);
    EXPECT_EQ(store.sections()[0].name, "ProgID Other.Thing");
    // No temporary files are left beside the store (the lock file stays).
    for (const auto& entry : std::filesystem::directory_iterator(registry.folder()))
        EXPECT_TRUE(entry.path().filename() == "registry" ||
                    entry.path().filename() == "registry.lock")
            << entry.path();

    const std::string broken = "[ProgID Other.Thing]\nthis line is no entry\n";
    registry.write(broken);
    const Status s = registerQuorvel();
    EXPECT_EQ(s.hr, kStoreMalformed);
    EXPECT_TRUE(contains(s.description, "malformed at line 2")) << s.description;
    EXPECT_EQ(registry.read(), broken);
}

TEST(Creation, MissingPiecesGiveAFailureThatNamesThem)
{
    TemporaryRegistry registry;
    const std::string folder = registry.folder();
    const std::string notALibrary = folder + "/notes.txt";
    std::ofstream(notALibrary) << "not a library\n";

    struct Case
    {
        const char* name;
        std::string store; // empty: no store file at all
        HRESULT status;
        std::string mentions;
    };
    // Each case removes one link in the chain from identifier to loaded library, and its
    // description must name that link.
    const std::vector<Case> cases = {
        {"no store", "", kStoreMissing, registry.path() + " does not exist"},
        {"malformed store", "[ProgID Quorvel.FtClass1\n", kStoreMalformed, "at line 1"},
        {"identifier not registered",
         "[ProgID Other.Thing]\nCLSID={00000000-0000-0000-0000-000000000001}\n", CO_E_CLASSSTRING,
         "\"Quorvel.FtClass1\" is not registered"},
        {"identifier without class", "[ProgID Quorvel.FtClass1]\nCLSID=nonsense\n", kStoreMalformed,
         "no valid CLSID"},
        {"class not registered",
         "[ProgID Quorvel.FtClass1]\nCLSID={8CC8931B-B658-4BFD-8AC7-DB0C9615153F}\n",
         REGDB_E_CLASSNOTREG, "class {8CC8931B-B658-4BFD-8AC7-DB0C9615153F}"},
        {"class without library",
         "[ProgID Quorvel.FtClass1]\nCLSID={8CC8931B-B658-4BFD-8AC7-DB0C9615153F}\n[" +
             kClassSection + "]\nThreadingModel=Apartment\n",
         REGDB_E_CLASSNOTREG, "no InprocServer32"},
        {"library gone", storeLeadingTo(folder + "/gone/libquorvel.so"),
         HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), folder + "/gone/libquorvel.so"},
        {"library without exports", storeLeadingTo(NO_EXPORTS_LIBRARY_PATH), CO_E_ERRORINDLL,
         "lacks the export DllGetClassObject and DllCanUnloadNow"},
        {"not a library", storeLeadingTo(notALibrary), CO_E_ERRORINDLL,
         notALibrary + " registered for \"Quorvel.FtClass1\" cannot be loaded"},
        {"relative path", storeLeadingTo("libquorvel.so"), HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
         "is not an absolute path"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed on each pass, so no case inherits the previous case's store.
        std::filesystem::remove(registry.path());
        if (!c.store.empty())
            registry.write(c.store);
        // Preset to a non-null value so the check below proves that createObject clears it on
        // failure.
        IDispatch* object = reinterpret_cast<IDispatch*>(&registry); // not null before
        const Status s = createObject("Quorvel.FtClass1", &object);
        EXPECT_EQ(s.hr, c.status) << hexStatus(s.hr) << " " << s.description;
        EXPECT_EQ(object, nullptr);
        EXPECT_TRUE(contains(s.description, c.mentions)) << s.description;
        const CallResult r = convert(kVolts);
        EXPECT_EQ(r.hr, c.status);
        // callByName must pass the creation failure through with the same status and text.
        EXPECT_EQ(r.description, s.description);
        EXPECT_TRUE(r.text.empty());
    }
    // A store that cannot be read at all.
    std::filesystem::remove(registry.path());
    // A directory at the store's path exists but cannot be read as a store.
    std::filesystem::create_directory(registry.path());
    IDispatch* object = nullptr;
    const Status unreadable = createObject("Quorvel.FtClass1", &object);
    EXPECT_EQ(unreadable.hr, REGDB_E_READREGDB);
    EXPECT_TRUE(contains(unreadable.description, "cannot read registration store"));
    // No case left a library in the loaded list, including the one whose file loads but lacks the
    // exports.
    EXPECT_TRUE(loadedLibraries().empty());
}

TEST(Creation, NeverLoadsFromTheCurrentFolder)
{
    TemporaryRegistry registry;
    // A copy of the component sits in the current folder under the registered relative name.
    std::filesystem::copy_file(QUORVEL_LIBRARY_PATH, registry.folder() + "/libquorvel.so");
    const std::filesystem::path previous = std::filesystem::current_path();
    // With the current folder holding a real copy under the registered relative name, a relative
    // load would succeed, so a refusal here shows relative paths are rejected outright.
    std::filesystem::current_path(registry.folder());
    registry.write(storeLeadingTo("libquorvel.so"));
    IDispatch* object = nullptr;
    const Status s = createObject("Quorvel.FtClass1", &object);
    registry.write(storeLeadingTo("./libquorvel.so"));
    const Status dotted = createObject("Quorvel.FtClass1", &object);
    // Restored before the checks, so later tests run in the original folder.
    std::filesystem::current_path(previous);

    EXPECT_EQ(s.hr, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME));
    EXPECT_EQ(dotted.hr, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME));
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(loadedLibraries().empty());
}

TEST(Creation, CallsByNameReportTheMethodsOwnFailure)
{
    TemporaryRegistry registry;
    ASSERT_EQ(registerQuorvel().hr, S_OK);
    Bytes overflow = kVolts;
    // Only this byte differs from kVolts.
    overflow[6] = 0x1F; // byte 7 below 0x20

    struct Case
    {
        const char* name;
        Bytes bytes;
        std::int32_t lowerBound;
        HRESULT status;
        std::string text;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"13 elements", Bytes(kVolts.begin(), kVolts.end() - 1), 0, S_OK, "DCV,-1.234E+0\r\n", ""},
        {"12 elements", Bytes(kVolts.begin(), kVolts.end() - 2), 0, quorvel::kSubscriptOutOfRange,
         "", "Subscript out of range"},
        {"lower bound 1", kVolts, 1, S_OK, "\r\n", ""},
        {"overflow", overflow, 0, quorvel::kOverflow, "", "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallResult r = convert(c.bytes, c.lowerBound);
        EXPECT_EQ(r.hr, c.status);
        EXPECT_EQ(r.utf8(), c.text);
        EXPECT_EQ(r.description, c.description);
    }
    const CallResult unknown = callByName("Quorvel.FtClass1", "ConvertTypeD", kVolts);
    // An unknown method name fails at name lookup, and the description names the method.
    EXPECT_EQ(unknown.hr, DISP_E_UNKNOWNNAME);
    EXPECT_TRUE(contains(unknown.description, "no method \"ConvertTypeD\""));
}

TEST(Creation, LibraryIsLoadedOnceAndUnloadedOnlyWhenUnused)
{
    TemporaryRegistry registry;
    ASSERT_EQ(registerQuorvel().hr, S_OK);
    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    ASSERT_TRUE(createObject("Quorvel.FtClass1", &first).ok());
    // The lower-case identifier finds the same registration, and two objects share one loaded
    // library.
    ASSERT_TRUE(createObject("quorvel.ftclass1", &second).ok()); // identifiers ignore case
    EXPECT_EQ(loadedLibraries(), std::vector<std::string>{kLibrary});

    second->Release();
    // Returns how many libraries were freed; none can be while `first` is alive.
    EXPECT_EQ(freeUnusedLibraries(), 0u); // `first` is alive
    EXPECT_EQ(loadedLibraries().size(), 1u);
    first->Release();
    EXPECT_EQ(freeUnusedLibraries(), 1u);
    EXPECT_TRUE(loadedLibraries().empty());

    // Loaded again on demand.
    EXPECT_EQ(convert(kVolts).utf8(), "DCV,-1.234E+0\r\n");
    // Loaded again on demand, it stays loaded after the call's object is gone, until
    // freeUnusedLibraries runs.
    EXPECT_EQ(loadedLibraries().size(), 1u);
}

} // namespace
} // namespace pelmora::com
