// The per-user registration store: where it lives, what it accepts, how it is rewritten.
#include "com/class_registration.h"
#include "com/registration_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pelmora::com {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards; the environment is restored.
class StoreFolder : public ::testing::Test
{
protected:
    // Each test gets its own folder and records the three variables that decide the store's
    // location, so TearDown can put each one back as it was.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pelmora-store-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why pattern must be a writable string.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (const char* name : {"PELMORA_REGISTRY", "XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // set tells an unset variable apart from one set to an empty string, so TearDown knows
            // whether to call setenv or unsetenv.
            saved.push_back({name, v != nullptr, v != nullptr ? v : ""});
        }
    }
    void TearDown() override
    {
        for (const Saved& s : saved) {
            if (s.set)
                ::setenv(s.name, s.value.c_str(), 1);
            else
                ::unsetenv(s.name);
        }
        // remove_all also clears the files and nested folders a test left behind.
        fs::remove_all(folder);
    }
    std::string read(const std::string& path) const
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct Saved
    {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string folder;
};

// The ProgID is a parameter so that tests can register the same CLSID under different identifiers.
ClassRegistration sample(std::string progId = "Quorvel.FtClass1")
{
    ClassRegistration r;
    r.progId = std::move(progId);
    r.clsid = *parseGuid("{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}");
    r.className = "FtClass1";
    r.libraryPath = "/opt/quorvel/lib quorvel.so"; // a blank in the path is kept
    r.threadingModel = "Apartment";
    r.defaultInterface = *parseGuid("{A76BEE06-B2CD-4568-8433-435160C50016}");
    r.interfaceName = "_FtClass1";
    r.typeLibrary = *parseGuid("{AFE594B2-D481-4ABA-BAD7-2C2CD1407478}");
    r.typeLibraryName = "Quorvel";
    return r;
}

// The order of choice: PELMORA_REGISTRY if it is non-empty; otherwise an absolute XDG_DATA_HOME
// plus "/pelmora/registry"; otherwise HOME plus "/.local/share/pelmora/registry". Both an empty
// PELMORA_REGISTRY and a relative XDG_DATA_HOME fall through to the next choice.
TEST_F(StoreFolder, LocationFollowsTheEnvironment)
{
    ::setenv("PELMORA_REGISTRY", "/x/store", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(registryPath(), "/x/store");
    ::unsetenv("PELMORA_REGISTRY");
    EXPECT_EQ(registryPath(), "/data/pelmora/registry");
    ::setenv("XDG_DATA_HOME", "relative", 1); // ignored, as relative XDG paths must be
    EXPECT_EQ(registryPath(), "/home/u/.local/share/pelmora/registry");
    ::setenv("PELMORA_REGISTRY", "", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(registryPath(), "/home/u/.local/share/pelmora/registry");
}

TEST_F(StoreFolder, ParsesSectionsAndEntriesIgnoringCaseAndComments)
{
    RegistrationStore store;
    // CRLF and LF line ends are both accepted. Lines starting with # or ;, and blank lines, are
    // skipped. Whitespace around keys and values is trimmed. "store" is only the name used in
    // error texts.
    const Status s = RegistrationStore::parse("# comment\r\n; another\n\n"
                                              "[ProgID Quorvel.FtClass1]\r\n"
                                              "  CLSID = {8CC8931B-B658-4BFD-8AC7-DB0C9615153F} \n"
                                              "[CLSID {8cc8931b-b658-4bfd-8ac7-db0c9615153f}]\n"
                                              "InprocServer32=/a b/libquorvel.so\n",
                                              "store", store);
    ASSERT_TRUE(s.ok()) << s.description;
    ASSERT_EQ(store.sections().size(), 2u);
    // Section and key lookups ignore case, but values keep the case they were written with.
    EXPECT_EQ(*store.value("progid quorvel.ftclass1", "clsid"),
              "{8CC8931B-B658-4BFD-8AC7-DB0C9615153F}");
    EXPECT_EQ(*store.value("CLSID {8CC8931B-B658-4BFD-8AC7-DB0C9615153F}", "InprocServer32"),
              "/a b/libquorvel.so");
    // A missing key gives nullptr rather than failing.
    EXPECT_EQ(store.value("ProgID Quorvel.FtClass1", "Missing"), nullptr);

    RegistrationStore again;
    ASSERT_TRUE(RegistrationStore::parse(store.text(), "store", again).ok());
    // Parsing text() and writing it out again yields the same text, so the written form is stable
    // after one pass.
    EXPECT_EQ(again.text(), store.text());
}

TEST_F(StoreFolder, MalformedStoresNameTheLine)
{
    struct Case
    {
        std::string text;
        std::string says;
    };
    // Each error gives kStoreMalformed and names the 1-based line. Repeated sections and keys are
    // compared without regard to case, as [a] then [A] shows.
    const std::vector<Case> cases = {
        {"[a]\nno equals sign\n", "line 2: expected \"[section]\" or \"key=value\""},
        {"key=value\n", "line 1: entry outside a section"},
        {"[a\n", "line 1: section name without closing \"]\""},
        {"[ ]\n", "line 1: empty section name"},
        {"[a]\n=value\n", "line 2: entry without a key"},
        {"[a]\n[A]\n", "line 2: section [A] repeated"},
        {"[a]\nk=1\nK=2\n", "line 3: key \"K\" repeated in [a]"},
        {std::string("[a]\nk=\0\n", 7), "line 2: NUL character"},
    };
    for (const Case& c : cases) {
        RegistrationStore store;
        const Status s = RegistrationStore::parse(c.text, "/s", store);
        EXPECT_EQ(s.hr, kStoreMalformed);
        EXPECT_EQ(s.description, "registration store /s is malformed at " + c.says);
    }
}

TEST_F(StoreFolder, SavingReplacesTheFileWholeAndCreatesItsFolders)
{
    const std::string path = folder + "/deep/er/registry";
    RegistrationStore store;
    store.put({"ProgID A.B", {{"CLSID", "{00000000-0000-0000-0000-000000000001}"}}});
    ASSERT_TRUE(store.save(path).ok());
    // put replaces a section whose name differs only in case instead of adding a second one.
    store.put({"progid a.b", {{"CLSID", "{00000000-0000-0000-0000-000000000002}"}}});
    ASSERT_TRUE(store.save(path).ok());
    RegistrationStore back;
    ASSERT_TRUE(RegistrationStore::load(path, back).ok());
    ASSERT_EQ(back.sections().size(), 1u);
    EXPECT_EQ(*back.value("ProgID A.B", "CLSID"), "{00000000-0000-0000-0000-000000000002}");
    // After two saves the folder holds only the store, so no temporary or backup file is left
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/deep/er"), {}), 1);

    // A value holding a line break cannot be written one entry per line. save refuses it with
    // E_INVALIDARG, and the file already on disk is not replaced.
    store.put({"Bad", {{"Path", "two\nlines"}}});
    EXPECT_EQ(store.save(path).hr, E_INVALIDARG);
    EXPECT_TRUE(RegistrationStore::load(path, back).ok()); // the old file is untouched

    // A folder in the way cannot be written over.
    fs::create_directory(folder + "/taken");
    // A path naming an existing directory fails with REGDB_E_WRITEREGDB.
    EXPECT_EQ(back.save(folder + "/taken").hr, REGDB_E_WRITEREGDB);
}

// Registering the same CLSID under a new ProgID removes the old ProgID section. resolveProgId then
// follows ProgID to CLSID to library path and threading model.
TEST_F(StoreFolder, RegisteringAgainUnderAnotherIdentifierDropsTheOldOne)
{
    const std::string path = folder + "/registry";
    ::setenv("PELMORA_REGISTRY", path.c_str(), 1);
    ASSERT_TRUE(registerClass(sample("Quorvel.Old")).ok());
    ASSERT_TRUE(registerClass(sample()).ok());
    RegistrationStore store;
    ASSERT_TRUE(RegistrationStore::load(path, store).ok());
    EXPECT_EQ(store.section("ProgID Quorvel.Old"), nullptr);
    ResolvedClass cls;
    ASSERT_TRUE(resolveProgId(store, path, "Quorvel.FtClass1", cls).ok());
    EXPECT_EQ(cls.libraryPath, "/opt/quorvel/lib quorvel.so");
    EXPECT_EQ(cls.threadingModel, "Apartment");

    // Relative library paths are not registered at all.
    ClassRegistration relative = sample();
    relative.libraryPath = "lib/libquorvel.so";
    // ERROR_BAD_PATHNAME comes back wrapped as an HRESULT.
    EXPECT_EQ(registerClass(relative).hr, HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME));

    // Removing leaves an identifier alone that another class has taken over meanwhile.
    ClassRegistration other = sample("Quorvel.FtClass1");
    other.clsid = *parseGuid("{00000000-0000-0000-0000-0000000000AA}");
    ASSERT_TRUE(registerClass(other).ok());
    // Unregistering removes the ProgID only while it still points at the CLSID being removed; here
    // it points at the other class and is kept.
    ASSERT_TRUE(unregisterClass(sample()).ok());
    ASSERT_TRUE(RegistrationStore::load(path, store).ok());
    EXPECT_EQ(*store.value("ProgID Quorvel.FtClass1", "CLSID"),
              "{00000000-0000-0000-0000-0000000000AA}");
}

TEST_F(StoreFolder, UnregisteringWithoutAStoreChangesNothing)
{
    const std::string path = folder + "/none/registry";
    ::setenv("PELMORA_REGISTRY", path.c_str(), 1);
    // With no store file present, unregistering succeeds and creates neither the file nor its
    // folders.
    EXPECT_TRUE(unregisterClass(sample()).ok());
    EXPECT_FALSE(fs::exists(folder + "/none"));
}

} // namespace
} // namespace pelmora::com
