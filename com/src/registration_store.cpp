/*
 * Reads, edits and writes the per-user registration store, a text file of [section] headers each
 * followed by key=value lines. parse turns text into sections line by line and stops at the first
 * malformed line, reporting its number. load reads the whole file and hands it to parse, while
 * text and save go the other way, with save replacing the file through a temporary. Every lookup,
 * set, put and remove matches section and key names without regard to ASCII case.
 */
#include "com/registration_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::com {
namespace {

// Strips spaces and tabs at both ends and a carriage return at the end, so CRLF files parse like
// LF files.
std::string_view trim(std::string_view s) noexcept
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// HOME is used only when absolute, then the password database entry; when neither exists the
// result is empty and registryPath yields /.local/share/pelmora/registry.
std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

Status malformed(const std::string& path, std::size_t line, std::string_view what)
{
    return {kStoreMalformed, "registration store " + path + " is malformed at line " +
                                 std::to_string(line) + ": " + std::string(what)};
}

// Loops because write may accept fewer bytes than asked; EINTR retries, and a write of zero bytes
// counts as failure so the loop cannot spin.
bool writeAll(int fd, std::string_view data) noexcept
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Status writeFailure(const std::string& path, int error)
{
    return {REGDB_E_WRITEREGDB,
            "cannot write registration store " + path + ": " + std::strerror(error)};
}

} // namespace

// Creates each folder above the last slash, starting after the leading one: for /a/b/c it makes /a
// and then /a/b, each with mode 0700, and accepts ones that already exist. The last component
// itself is never created.
bool makeParentFolders(const std::string& path)
{
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos;
         pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Only ASCII letters fold; every other byte, UTF-8 sequences included, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string registryPath()
{
    // PELMORA_REGISTRY is taken as given when non-empty, whether absolute or not.
    if (const char* p = std::getenv("PELMORA_REGISTRY"); p != nullptr && p[0] != '\0')
        return p;
    // Relative XDG locations are to be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::string(data) + "/pelmora/registry";
    return homeDirectory() + "/.local/share/pelmora/registry";
}

// The first entry whose key matches wins; parse and set both keep keys unique within a section.
const std::string* RegistrationStore::Section::value(std::string_view key) const
{
    for (const Entry& e : entries) {
        if (equalsIgnoringCase(e.key, key))
            return &e.value;
    }
    return nullptr;
}

// An existing key keeps its spelling and position and only its value changes; a new key goes to
// the end.
void RegistrationStore::Section::set(std::string_view key, std::string_view newValue)
{
    for (Entry& e : entries) {
        if (equalsIgnoringCase(e.key, key)) {
            e.value = newValue;
            return;
        }
    }
    entries.push_back({std::string(key), std::string(newValue)});
}

// Builds into a local store and assigns to the caller's only on success, so malformed text leaves
// store untouched. Line numbers count from 1, blank and comment lines included.
Status RegistrationStore::parse(std::string_view text, const std::string& path,
                                RegistrationStore& store)
{
    RegistrationStore result;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line need not end in a newline, and an empty text yields an empty store.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.find('\0') != std::string_view::npos)
            return malformed(path, lineNo, "NUL character");
        line = trim(line);
        // "#" and ";" start comments only at the beginning of a line; anywhere else they belong to
        // the value.
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return malformed(path, lineNo, "section name without closing \"]\"");
            // "[ Foo ]" names the section Foo, while "[]" and "[ ]" are refused as empty.
            const std::string_view name = trim(line.substr(1, line.size() - 2));
            if (name.empty())
                return malformed(path, lineNo, "empty section name");
            // Repeats are found ignoring case, so [foo] after [Foo] is an error.
            if (result.section(name) != nullptr)
                return malformed(path, lineNo, "section [" + std::string(name) + "] repeated");
            result.sections_.push_back({std::string(name), {}});
            continue;
        }
        // The split is at the first "=", so "a = b=c" gives key a and value b=c, and "a=" gives an
        // empty value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return malformed(path, lineNo, "expected \"[section]\" or \"key=value\"");
        const std::string_view key = trim(line.substr(0, eq));
        if (key.empty())
            return malformed(path, lineNo, "entry without a key");
        // An entry before any header is an error rather than being dropped.
        if (result.sections_.empty())
            return malformed(path, lineNo, "entry outside a section");
        Section& current = result.sections_.back();
        if (current.value(key) != nullptr)
            return malformed(path, lineNo,
                             "key \"" + std::string(key) + "\" repeated in [" + current.name + "]");
        current.entries.push_back({std::string(key), std::string(trim(line.substr(eq + 1)))});
    }
    store = std::move(result);
    return {};
}

// A missing file gets its own status, kStoreMissing, so callers can treat it as an empty registry;
// other open and read errors become REGDB_E_READREGDB.
Status RegistrationStore::load(const std::string& path, RegistrationStore& store)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {kStoreMissing,
                    "registration store " + path + " does not exist: nothing is registered"};
        return {REGDB_E_READREGDB,
                "cannot read registration store " + path + ": " + std::strerror(error)};
    }
    std::string text;
    char buffer[4096];
    // Reads to end of file in 4096-byte chunks, retrying reads that a signal interrupted.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return {REGDB_E_READREGDB,
                    "cannot read registration store " + path + ": " + std::strerror(error)};
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return parse(text, path, store);
}

// Writes names, keys and values exactly as stored, so parsing a file and writing it back drops its
// comments and blank lines and the spacing around "=".
std::string RegistrationStore::text() const
{
    std::string out = "# Component registrations of this user, written by pelmora-regsvr.\n";
    for (const Section& s : sections_) {
        out += "\n[" + s.name + "]\n";
        for (const Entry& e : s.entries)
            out += e.key + "=" + e.value + "\n";
    }
    return out;
}

Status RegistrationStore::save(const std::string& path) const
{
    for (const Section& s : sections_) {
        for (const Entry& e : s.entries) {
            // A line break in a value would become extra lines that parse reads back differently,
            // so such a store is refused before anything is written.
            if (e.value.find_first_of("\r\n") != std::string::npos)
                return {E_INVALIDARG, "registration value of " + e.key + " in [" + s.name +
                                          "] holds a line break"};
        }
    }
    // The errno of the mkdir that failed is what gets reported.
    if (!makeParentFolders(path))
        return writeFailure(path, errno);
    // The temporary sits in the target's folder, so rename stays within one file system and the
    // store is replaced in one step: readers see either the old file or the new one.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return writeFailure(path, errno);
    const std::string content = text();
    // fsync runs before rename so the new content is on disk before it takes the store's name.
    if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return writeFailure(path, error);
    }
    // close can report a deferred write error, so it is checked before the rename.
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return writeFailure(path, error);
    }
    return {};
}

const RegistrationStore::Section* RegistrationStore::section(std::string_view name) const
{
    for (const Section& s : sections_) {
        if (equalsIgnoringCase(s.name, name))
            return &s;
    }
    return nullptr;
}

const std::string* RegistrationStore::value(std::string_view sectionName,
                                            std::string_view key) const
{
    const Section* s = section(sectionName);
    // Null when either the section or the key is absent.
    return s == nullptr ? nullptr : s->value(key);
}

// A section whose name matches, ignoring case, is replaced wholesale, including the spelling of
// its name; otherwise the new one is appended.
void RegistrationStore::put(Section newSection)
{
    for (Section& s : sections_) {
        if (equalsIgnoringCase(s.name, newSection.name)) {
            s = std::move(newSection);
            return;
        }
    }
    sections_.push_back(std::move(newSection));
}

// Removes only the first match and returns false when there is none.
bool RegistrationStore::remove(std::string_view name)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (equalsIgnoringCase(it->name, name)) {
            sections_.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace pelmora::com
