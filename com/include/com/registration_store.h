// The per-user registration store: a text file of [sections] holding key=value entries,
// as the platform's registry holds keys and values. Names compare without regard to case.
#pragma once

#include "com/hresult.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelmora::com {

// $PELMORA_REGISTRY, else $XDG_DATA_HOME/pelmora/registry, else ~/.local/share/pelmora/registry.
std::string registryPath();

// Status of a store file that does not exist; callers that write treat it as empty.
inline constexpr HRESULT kStoreMissing = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
// Status of a store file that is not sections of key=value lines.
inline constexpr HRESULT kStoreMalformed = HRESULT_FROM_WIN32(ERROR_BADDB);

class RegistrationStore
{
public:
    struct Entry
    {
        std::string key;
        std::string value;
    };
    struct Section
    {
        std::string name;
        std::vector<Entry> entries;

        const std::string* value(std::string_view key) const;
        void set(std::string_view key, std::string_view value);
    };

    // Missing file: kStoreMissing; unreadable: REGDB_E_READREGDB; malformed: kStoreMalformed.
    // The description names the file (and the line).
    static Status load(const std::string& path, RegistrationStore& store);
    static Status parse(std::string_view text, const std::string& path, RegistrationStore& store);

    std::string text() const;
    // Replaces the file at once (temporary file in the same folder, then rename), creating
    // the folder when needed; readers see either the old or the new store.
    Status save(const std::string& path) const;

    const Section* section(std::string_view name) const;
    const std::string* value(std::string_view section, std::string_view key) const;
    // Replaces the section of that name, or appends it.
    void put(Section section);
    bool remove(std::string_view name);
    const std::vector<Section>& sections() const { return sections_; }

private:
    std::vector<Section> sections_;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

// Creates the folders above a file (mode 0700); false with errno set on failure.
bool makeParentFolders(const std::string& filePath);

} // namespace pelmora::com
