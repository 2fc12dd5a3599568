#include "store_cache.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pelmora::com {

StoreCache& StoreCache::instance()
{
    // Never destroyed: creations may run from other static destructors.
    static StoreCache* cache = new StoreCache;
    return *cache;
}

bool StoreCache::unchanged(const std::string& storePath, const struct stat& now) const noexcept
{
    return fd_ >= 0 && storePath == path_ && now.st_dev == identity_.st_dev &&
           now.st_ino == identity_.st_ino && now.st_size == identity_.st_size &&
           now.st_mtim.tv_sec == identity_.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == identity_.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == identity_.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == identity_.st_ctim.tv_nsec;
}

Status StoreCache::reload(const std::string& storePath)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    store_ = RegistrationStore{};

    const int fd = ::open(storePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = fd < 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : errno);
        if (fd >= 0)
            ::close(fd);
        if (error == ENOENT)
            return {kStoreMissing, "registration store " + storePath +
                                       " does not exist: nothing is registered"};
        return {REGDB_E_READREGDB,
                "cannot read registration store " + storePath + ": " + std::strerror(error)};
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    RegistrationStore parsed;
    Status s = RegistrationStore::parse(text, storePath, parsed);
    if (!s.ok()) {
        ::close(fd);
        return s;
    }
    fd_ = fd;
    path_ = storePath;
    identity_ = st;
    store_ = std::move(parsed);
    return {};
}

Status StoreCache::resolve(const std::string& storePath, std::string_view progId,
                           ResolvedClass& out)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    struct stat now
    {
    };
    if (::stat(storePath.c_str(), &now) != 0 || !unchanged(storePath, now)) {
        if (Status s = reload(storePath); !s.ok())
            return s;
    }
    return resolveProgId(store_, storePath, progId, out);
}

} // namespace pelmora::com
