/*
 * Keeps the last parsed registration store, together with the resolutions made from it, so
 * repeated resolve calls avoid the file. resolve checks the file at most once per kTrustFor by
 * comparing fresh stat results with those recorded at reload. When the file differs or is gone it
 * reparses through reload. It then answers from resolved_, or asks resolveProgId and remembers the
 * answer. resolve and invalidate take mutex_, while clear and reload run under it without locking.
 */
#include "store_cache.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace pelmora::com {
namespace {

// One second.
constexpr std::int64_t kTrustFor = 1'000'000'000; // ns

std::int64_t coarseNow() noexcept
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    // The coarse clock is cheaper to read than the precise one, and its resolution is enough for a
    // one-second window.
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

StoreCache& StoreCache::instance()
{
    static StoreCache cache;
    return cache;
}

StoreCache::~StoreCache()
{
    clear();
}

bool StoreCache::unchanged(const std::string& storePath, const struct stat& now) const noexcept
{
    // Device, inode, size and both the modification and change times must all equal what reload
    // recorded; a store replaced through rename has a new inode.
    return fd_ >= 0 && storePath == path_ && now.st_dev == identity_.st_dev &&
           now.st_ino == identity_.st_ino && now.st_size == identity_.st_size &&
           now.st_mtim.tv_sec == identity_.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == identity_.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == identity_.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == identity_.st_ctim.tv_nsec;
}

// reload calls this first, so a failed reload leaves the cache empty and the next resolve reads
// the file again.
void StoreCache::clear() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    store_ = RegistrationStore{};
    resolved_.clear();
    validatedAt_ = 0;
}

void StoreCache::invalidate()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    clear();
}

Status StoreCache::reload(const std::string& storePath)
{
    clear();

    // Opening first and using fstat on that descriptor ties the recorded identity to the very file
    // that is read.
    const int fd = ::open(storePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A directory that opens is reported as EISDIR, since errno holds no error in that case.
        const int error = fd < 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : errno);
        if (fd >= 0)
            ::close(fd);
        if (error == ENOENT)
            return {kStoreMissing,
                    "registration store " + storePath + " does not exist: nothing is registered"};
        return {REGDB_E_READREGDB,
                "cannot read registration store " + storePath + ": " + std::strerror(error)};
    }
    // Reads the size fstat saw; if the file shrinks meanwhile, pread returns zero and only what
    // arrived is kept.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    RegistrationStore parsed;
    Status s = RegistrationStore::parse(text, storePath, parsed);
    // On a parse error the descriptor is closed and the cache stays empty.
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
    const std::int64_t now = coarseNow();
    // Checks the file when nothing is cached, when another path is asked for, or when the window
    // has run out: validated at t, a call at t+0.5 s answers without stat, while one at t+1 s
    // stats again.
    if (fd_ < 0 || storePath != path_ || now - validatedAt_ >= kTrustFor) {
        struct stat st
        {
        };
        // A failing stat also leads to reload, which then reports the specific missing or
        // unreadable error.
        if (::stat(storePath.c_str(), &st) != 0 || !unchanged(storePath, st)) {
            if (Status s = reload(storePath); !s.ok())
                return s;
        }
        // Each check that succeeds, whether the file was unchanged or reloaded, restarts the
        // window.
        validatedAt_ = now;
    }
    for (const auto& [id, cls] : resolved_) {
        // Cached answers match the identifier byte for byte, so spellings that differ in case are
        // cached separately.
        if (id == progId) {
            out = cls;
            return {};
        }
    }
    Status s = resolveProgId(store_, storePath, progId, out);
    if (!s.ok()) {
        clear(); // whatever is fixed next must be seen at once
        return s;
    }
    resolved_.emplace_back(std::string(progId), out);
    return {};
}

} // namespace pelmora::com
