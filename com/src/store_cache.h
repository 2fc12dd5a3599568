// The registration store as last read. A creation per frame can afford neither parsing the
// file nor even a stat() each time (a system call costs microseconds in some sandboxes), so a
// store that served a successful resolution is trusted for a second before the file is
// looked at again. Any failure, and any registration made through this process, drops it.
#pragma once

#include "com/class_registration.h"
#include "com/registration_store.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace pelmora::com {

class StoreCache
{
public:
    static StoreCache& instance();

    Status resolve(const std::string& storePath, std::string_view progId, ResolvedClass& out);
    void invalidate();

    StoreCache(const StoreCache&) = delete;
    StoreCache& operator=(const StoreCache&) = delete;

private:
    StoreCache() = default;
    ~StoreCache();

    bool unchanged(const std::string& storePath, const struct stat& now) const noexcept;
    Status reload(const std::string& storePath);
    void clear() noexcept;

    std::mutex mutex_;
    std::string path_;
    // The file read last stays open: its inode cannot be reused by a newer store while we
    // compare inode numbers.
    int fd_ = -1;
    struct stat identity_
    {
    };
    RegistrationStore store_;
    std::int64_t validatedAt_ = 0; // coarse monotonic nanoseconds
    // Resolutions made from store_, by identifier as asked.
    std::vector<std::pair<std::string, ResolvedClass>> resolved_;
};

} // namespace pelmora::com
