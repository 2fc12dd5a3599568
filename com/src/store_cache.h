// The registration store as last read, read again only when the file has changed: a
// creation per frame must not parse the file each time.
#pragma once

#include "com/class_registration.h"
#include "com/registration_store.h"

#include <mutex>
#include <string>
#include <sys/stat.h>

namespace pelmora::com {

class StoreCache
{
public:
    static StoreCache& instance();

    Status resolve(const std::string& storePath, std::string_view progId, ResolvedClass& out);

    StoreCache(const StoreCache&) = delete;
    StoreCache& operator=(const StoreCache&) = delete;

private:
    StoreCache() = default;
    ~StoreCache() = default;

    bool unchanged(const std::string& storePath, const struct stat& now) const noexcept;
    Status reload(const std::string& storePath);

    std::mutex mutex_;
    std::string path_;
    // The file read last stays open: its inode cannot be reused by a newer store while we
    // compare inode numbers.
    int fd_ = -1;
    struct stat identity_
    {
    };
    RegistrationStore store_;
};

} // namespace pelmora::com
