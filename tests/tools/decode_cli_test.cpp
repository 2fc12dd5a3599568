/*
 * Tests the hex-line parser, the text escaper and run() of quorvel-decode on its direct path. That
 * path reads one frame per input line and writes one escaped result or error per frame to stdout.
 * A line that is not hex goes only to stderr, with its line number counted from 1. The run with
 * failing lines ends with code 1, bad arguments end with 2, and --help ends with 0.
 */
#include "decode_cli.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel::cli {
namespace {

struct ToolRun
{
    int code;
    std::string out, err;
};

// Runs the tool with no decoder factory. Callers pass --direct themselves when they want the
// direct path.
ToolRun runTool(const std::vector<std::string>& args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = run(args, in, out, err, {});
    return {code, out.str(), err.str()};
}

TEST(DecodeCli, ParseHexLine)
{
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(parseHexLine("10 28 35"), (Bytes{0x10, 0x28, 0x35}));
    // Pairs may be separated by spaces or tabs, either digit case is accepted, and a trailing
    // carriage return is ignored.
    EXPECT_EQ(parseHexLine("102835\r"), (Bytes{0x10, 0x28, 0x35}));
    EXPECT_EQ(parseHexLine("aBcD\tEf"), (Bytes{0xAB, 0xCD, 0xEF}));
    // An empty line gives an empty byte vector rather than nullopt, so it still reaches the
    // decoder as a frame.
    EXPECT_EQ(parseHexLine(""), Bytes{});
    // A pair split by a space, a non-hex digit or a 0x prefix rejects the whole line.
    EXPECT_EQ(parseHexLine("1 0"), std::nullopt);
    EXPECT_EQ(parseHexLine("1g"), std::nullopt);
    EXPECT_EQ(parseHexLine("0x10"), std::nullopt);
}

TEST(DecodeCli, EscapesLineEndsAndBackslashes)
{
    EXPECT_EQ(escapeText("DCV, 1.234E+0\r\n"), "DCV, 1.234E+0\\r\\n");
    // Backslashes are doubled so that a literal backslash followed by r stays distinct from an
    // escaped carriage return.
    EXPECT_EQ(escapeText("a\\b"), "a\\\\b");
}

TEST(DecodeCli, DecodesLinesAndReportsErrors)
{
    const std::string input =
        "10 28 35 4D 5B 61 7F 82 97 A0 B0 C0 D4 E0\n" // -1.234 DCV
        "1028354D5B617F8297A0B0C0D4\n"                // 13 bytes decode as well
        "1028354D5B617F8297A0B0C0\n"                  // 12 bytes: subscript
        "10 28 35 4D 5B 1F 7F 82 97 A0 B0 C0 D4 E0\n" // byte 6 below 0x20: overflow
        "zz\n"                                        // not hex: stderr only
        "10 20 30 40 50 60 70 80 90 A0 B0 C0 D0 E0\n"; // nothing lit
    const ToolRun r = runTool({"--direct"}, input);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "DCV,-1.234E+0\\r\\n\n"
                     "DCV,-1.234E+0\\r\\n\n"
                     "error: subscript out of range\n"
                     "error: overflow\n"
                     "\\r\\n\n");
    // Only the non-hex fifth line reaches stderr and it writes nothing to stdout, so six input
    // lines give five output lines.
    EXPECT_EQ(r.err, "line 5: not hexadecimal bytes\n");
}

TEST(DecodeCli, LowerBoundAndArguments)
{
    const std::string volts = "10 28 35 4D 5B 61 7F 82 97 A0 B0 C0 D4 E0\n";
    // With lower bound 1 element k holds the caller's k-th byte: without byte 1 the frame
    // lines up again, and the voltage test then reads the missing element 0.
    EXPECT_EQ(runTool({"--direct", "--lower-bound", "1"}, volts.substr(3)).out,
              "error: subscript out of range\n");
    // With lower bound 1 the complete 14-byte frame decodes to an empty reading, written as just
    // the escaped line end.
    EXPECT_EQ(runTool({"--direct", "--lower-bound", "1"}, volts).out, "\\r\\n\n");
    // A non-numeric bound and an unknown option both end with code 2 before any decoding.
    EXPECT_EQ(runTool({"--lower-bound", "x"}, volts).code, 2);
    EXPECT_EQ(runTool({"--bogus"}, volts).code, 2);
    const ToolRun help = runTool({"--help"}, "");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--lower-bound"), std::string::npos);
}

} // namespace
} // namespace quorvel::cli
