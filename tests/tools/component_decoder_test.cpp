// quorvel-decode's default path: through objects created by the registered identifier.
#include "com/self_registration.h"
#include "component_decoder.h"
#include "decode_cli.h"
#include "temporary_registry.h"

#include <gtest/gtest.h>
#include <sstream>

namespace quorvel::cli {
namespace {

// Exit code and both captured streams of one run, so that two runs can be compared field by field.
struct ToolRun
{
    int code;
    std::string out, err;
};

// The factory passed to run() builds the decoder through makeComponentDecoder and hands it the
// error stream, so creation failures land in err.
ToolRun runThroughComponent(const std::vector<std::string>& args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = run(args, in, out, err, [&err] { return makeComponentDecoder(err); });
    return {code, out.str(), err.str()};
}

ToolRun runDirect(std::vector<std::string> args, const std::string& input)
{
    // --direct is appended after the caller's own arguments and no factory is given, which selects
    // the in-process decoder.
    args.push_back("--direct");
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = run(args, in, out, err, {});
    return {code, out.str(), err.str()};
}

// These are the lines of decode_cli_test plus a final empty line. The first 42 characters are
// exactly the first line with its newline.
const std::string kInput = "10 28 35 4D 5B 61 7F 82 97 A0 B0 C0 D4 E0\n"
                           "1028354D5B617F8297A0B0C0D4\n"
                           "1028354D5B617F8297A0B0C0\n"
                           "10 28 35 4D 5B 1F 7F 82 97 A0 B0 C0 D4 E0\n"
                           "zz\n"
                           "10 20 30 40 50 60 70 80 90 A0 B0 C0 D0 E0\n"
                           "\n";

TEST(ComponentDecoder, GivesWhatTheDirectPathGives)
{
    pelmora::test::TemporaryRegistry registry;
    // Registers the component into the temporary store. Without this no object can be created, as
    // the second test shows.
    ASSERT_TRUE(pelmora::com::callSelfRegistration(QUORVEL_LIBRARY_PATH, false).status.ok());

    // Both argument sets, the default lower bound and lower bound 1, must give the same code and
    // the same two streams on either path.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--lower-bound", "1"}}) {
        const ToolRun component = runThroughComponent(args, kInput);
        const ToolRun direct = runDirect(args, kInput);
        EXPECT_EQ(component.code, direct.code);
        EXPECT_EQ(component.out, direct.out);
        EXPECT_EQ(component.err, direct.err);
    }
    // The trailing empty line decodes as a zero-byte frame and gives a sixth result, the same
    // subscript error as the 12-byte line.
    EXPECT_EQ(runThroughComponent({}, kInput).out, "DCV,-1.234E+0\\r\\n\n"
                                                   "DCV,-1.234E+0\\r\\n\n"
                                                   "error: subscript out of range\n"
                                                   "error: overflow\n"
                                                   "\\r\\n\n"
                                                   "error: subscript out of range\n");
    // A lower bound the array cannot carry is a failed line, not a wrapped one.
    EXPECT_EQ(runThroughComponent({"--lower-bound", "4294967296"}, kInput.substr(0, 42)).out,
              "error: lower bound out of range\n");
}

TEST(ComponentDecoder, SaysWhyWhenNoObjectCanBeCreated)
{
    pelmora::test::TemporaryRegistry registry; // empty: nothing registered
    const ToolRun r = runThroughComponent({}, kInput);
    // Creation fails before any line is read, so stdout stays empty. The message names the
    // identifier, the store's path and a status code.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, "quorvel-decode: cannot create Quorvel.FtClass1: registration store " +
                         registry.path() + " does not exist: nothing is registered (0x80070002)\n");
}

} // namespace
} // namespace quorvel::cli
