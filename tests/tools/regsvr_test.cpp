// pelmora-regsvr against the real component, a library without the entry points and files
// that are no library.
#include "com/registration_store.h"
#include "regsvr.h"
#include "temporary_registry.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace pelmora::regsvr {
namespace {

struct ToolRun
{
    int code;
    std::string out, err;
};

// run() takes only arguments and two streams, with no input stream.
ToolRun runTool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = run(args, out, err);
    return {code, out.str(), err.str()};
}

// The failure checks look for fragments of the messages, not their whole wording.
bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

TEST(Regsvr, RegistersAndUnregistersTheComponent)
{
    test::TemporaryRegistry registry;
    // The tool reports the canonical path of the library, so expectations are built from it while
    // the argument is passed as given.
    const std::string library = std::filesystem::canonical(QUORVEL_LIBRARY_PATH).string();

    const ToolRun reg = runTool({QUORVEL_LIBRARY_PATH});
    EXPECT_EQ(reg.code, Success) << reg.err;
    EXPECT_EQ(reg.out, "DllRegisterServer in " + library + " succeeded (registration store " +
                           registry.path() + ").\n");
    // Registration writes an InprocServer32 entry with that path into the temporary store, and
    // after unregistration no such entry remains.
    EXPECT_TRUE(contains(registry.read(), "InprocServer32=" + library));

    const ToolRun unreg = runTool({"-u", QUORVEL_LIBRARY_PATH});
    EXPECT_EQ(unreg.code, Success) << unreg.err;
    EXPECT_TRUE(contains(unreg.out, "DllUnregisterServer in " + library + " succeeded"));
    EXPECT_FALSE(contains(registry.read(), "InprocServer32"));
}

TEST(Regsvr, ReportsWhatWentWrong)
{
    test::TemporaryRegistry registry;
    // A text file that exists but is not a library, for the load failure case.
    const std::string notes = registry.folder() + "/notes.txt";
    std::ofstream(notes) << "text\n";

    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    // Argument errors give BadArguments before anything is loaded, and an unknown option is
    // reported as an unexpected argument. A failed load or missing export has its own code, and
    // every failure leaves stdout empty.
    const std::vector<Case> cases = {
        {"no library", {}, BadArguments, "usage: pelmora-regsvr"},
        {"two libraries", {"a.so", "b.so"}, BadArguments, "unexpected argument 'b.so'"},
        {"unknown option", {"-x", "a.so"}, BadArguments, "unexpected argument '-x'"},
        {"missing file",
         {registry.folder() + "/none.so"},
         LoadFailed,
         "cannot load " + registry.folder() + "/none.so: No such file or directory"},
        {"not a library", {notes}, LoadFailed, "cannot be loaded"},
        {"no entry point",
         {NO_EXPORTS_LIBRARY_PATH},
         EntryPointMissing,
         "lacks the export DllRegisterServer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        EXPECT_TRUE(r.out.empty());
    }

    registry.write("[ProgID Other.Thing]\nbroken\n");
    const ToolRun broken = runTool({QUORVEL_LIBRARY_PATH});
    EXPECT_EQ(broken.code, CallFailed);
    EXPECT_TRUE(contains(broken.err, "failed: 0x800703F1 The configuration registry database is "
                                     "corrupt (registration store " +
                                         registry.path() + " is malformed at line 2"))
        << broken.err;
}

} // namespace
} // namespace pelmora::regsvr
