// A registration store of its own for one test: a fresh folder, PELMORA_REGISTRY pointing
// into it, both gone afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmora::test {

// Holds one temporary folder and the PELMORA_REGISTRY setting for its own lifetime; the registry
// file inside the folder is created only by write.
class TemporaryRegistry
{
public:
    TemporaryRegistry()
    {
        // mkdtemp replaces the six trailing X characters in place, so it needs this string's
        // writable buffer, which afterwards holds the created folder's name.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelmora-registry-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        path_ = folder_ + "/registry";
        ::setenv("PELMORA_REGISTRY", path_.c_str(), 1);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // folder goes with all its contents.
    ~TemporaryRegistry()
    {
        ::unsetenv("PELMORA_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would remove the same folder and unset the variable a second time when it is
    // destroyed.
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    void write(std::string_view text) const
    {
        // The temporary stream truncates the file, writes the text byte for byte and closes at the
        // end of the statement, so a following read sees all of it.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    }
    std::string read() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string folder_;
    std::string path_;
};

} // namespace pelmora::test
