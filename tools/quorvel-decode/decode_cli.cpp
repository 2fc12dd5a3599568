/*
 * Turns the tool's arguments into options, picks a decoder and decodes standard input line by
 * line. Each line is parsed into bytes by parseHexLine and handed to the decoder with the chosen
 * lower bound. The result is printed either escaped on one line or as "error: ...". The decoder is
 * decodeDirect when --direct is given or no factory is supplied; otherwise the factory is called
 * once, before any line is read, and an empty result ends the run with code 2. Exit code 1 means
 * that some line was not hexadecimal; decoding errors show only in the output.
 */
#include "decode_cli.h"

#include "quorvel/decode.h"

#include <charconv>
#include <istream>
#include <ostream>

namespace quorvel::cli {
namespace {

// Returns -1 for a character that is not a hex digit, so parseHexLine can reject the line.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kUsage =
    "usage: quorvel-decode [--direct] [--lower-bound N]\n"
    "Reads DisplayFrames as hexadecimal bytes from standard input, one frame a line,\n"
    "and prints the ReadingText of each (CR as \\r, LF as \\n), or 'error: ...'.\n"
    "  --direct          call the decoding stages without the component\n"
    "  --lower-bound N   pass the array with lower bound N instead of 0\n";

} // namespace

Outcome decodeDirect(const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound)
{
    // The bytes and lower bound go to decodeFrame unchanged. Any error other than None becomes a
    // failed Outcome carrying its description.
    const Decoded d = decodeFrame({bytes.data(), bytes.size(), lowerBound});
    if (d.error != DecodeError::None)
        return {false, std::string(describe(d.error))};
    return {true, d.readingText};
}

std::optional<std::vector<std::uint8_t>> parseHexLine(std::string_view line)
{
    // Drops the CR left behind when the input has CR LF line ends.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // One group of hex digits: an even number of them, two per byte.
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        // Each blank-separated group needs an even length: "10 2835" gives three bytes, while "102
        // 835" is rejected. An empty or all-blank line gives an empty vector, not nullopt.
        if ((j - i) % 2 != 0)
            return std::nullopt;
        for (std::size_t k = i; k < j; k += 2) {
            const int hi = hexValue(line[k]);
            const int lo = hexValue(line[k + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        i = j;
    }
    return bytes;
}

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        // The backslash is doubled so that an escaped line end can be told apart from a literal
        // backslash followed by r or n.
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, const std::function<Decoder()>& componentDecoder)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        if (a == "--direct") {
            options.direct = true;
        } else if (a == "--lower-bound" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            // from_chars must consume the whole value, so "12x", or a number too large for 64
            // bits, exits with code 2.
            const auto res = std::from_chars(v.data(), v.data() + v.size(), options.lowerBound);
            if (res.ec != std::errc{} || res.ptr != v.data() + v.size()) {
                err << "quorvel-decode: --lower-bound needs a whole number, not '" << v << "'\n";
                return 2;
            }
        } else {
            err << "quorvel-decode: unknown argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }

    Decoder decoder = decodeDirect;
    // The factory runs only when it is needed, so --direct never creates the component.
    if (!options.direct && componentDecoder) {
        decoder = componentDecoder();
        if (!decoder)
            return 2; // the factory has said why
    }

    int exitCode = 0;
    std::string line;
    // Line numbers start at 1 and count every line, including lines that fail to parse.
    for (long lineNo = 1; std::getline(in, line); ++lineNo) {
        const auto bytes = parseHexLine(line);
        if (!bytes) {
            err << "line " << lineNo << ": not hexadecimal bytes\n";
            exitCode = 1;
            continue;
        }
        // A decoding failure is printed on standard output in place of the text and leaves the
        // exit code alone, so the output keeps one line per input line.
        const Outcome o = decoder(*bytes, options.lowerBound);
        if (o.ok)
            out << escapeText(o.text) << '\n';
        else
            out << "error: " << o.text << '\n';
    }
    return exitCode;
}

} // namespace quorvel::cli
