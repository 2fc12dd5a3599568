/*
 * Gives a virtual meter a pseudo-terminal and a COM<port> symlink in the port directory that
 * points at its device. `plug` opens the pair in raw mode at 2400 baud, keeps the master for
 * writing and draining, and swaps the link in with `rename`. `unplug` removes the link only while
 * it still names this device, then closes both ends. Each failure in `plug` goes through `unplug`,
 * so a half-made port is closed again.
 */
#include "virtual_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace metersim {
namespace {

std::string errnoText(int err)
{
    return std::strerror(err);
}

} // namespace

VirtualPort::VirtualPort(std::string portDirectory, int port)
    : directory_(std::move(portDirectory)), port_(port),
      link_((fs::path(directory_) / ("COM" + std::to_string(port))).string())
{}

VirtualPort::~VirtualPort()
{
    unplug();
}

bool VirtualPort::plug(std::string* error)
{
    if (plugged())
        return true;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "COM" + std::to_string(port_) + ": " + why;
        unplug();
        return false;
    };

    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec)
        return fail("cannot create " + directory_ + ": " + ec.message());
    // A missing link gives an error code here, which is fine; only a non-link under that name
    // stops the plug.
    const fs::file_status status = fs::symlink_status(link_, ec);
    if (!ec && fs::exists(status) && !fs::is_symlink(status))
        return fail(link_ + " exists and is not a link");

    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B2400);
    cfsetospeed(&raw, B2400);
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
        return fail(std::string("no pseudo-terminal: ") + errnoText(errno));
    // Close-on-exec keeps child processes from inheriting the ends. A non-blocking master keeps
    // `write` and `drainInput` from waiting.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    char name[256] = {};
    if (ttyname_r(slave_, name, sizeof name) != 0)
        return fail(std::string("no name for the pseudo-terminal: ") + errnoText(errno));
    device_ = name;

    // Replace the link in one step, so a reader never sees it missing.
    const std::string temporary = link_ + ".new" + std::to_string(getpid());
    ::unlink(temporary.c_str());
    // A leftover temporary with this process id was removed first, since `symlink` fails on an
    // existing name.
    if (::symlink(device_.c_str(), temporary.c_str()) != 0)
        return fail("cannot link " + link_ + ": " + errnoText(errno));
    if (::rename(temporary.c_str(), link_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail("cannot link " + link_ + ": " + errnoText(err));
    }
    return true;
}

void VirtualPort::unplug()
{
    if (!device_.empty()) {
        std::error_code ec;
        // Comparing the target leaves alone a link that a later plug has repointed.
        if (fs::is_symlink(fs::symlink_status(link_, ec)) &&
            fs::read_symlink(link_, ec).string() == device_)
            fs::remove(link_, ec);
    }
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = -1;
    slave_ = -1;
    device_.clear();
}

std::size_t VirtualPort::write(const std::uint8_t* data, std::size_t size)
{
    if (!plugged() || size == 0)
        return 0;
    const ssize_t n = ::write(master_, data, size);
    // Errors, including a full buffer on the non-blocking master, count as zero bytes written.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void VirtualPort::drainInput()
{
    if (!plugged())
        return;
    std::uint8_t scratch[256];
    // Reads until the non-blocking master has nothing left or fails.
    while (::read(master_, scratch, sizeof scratch) > 0) {
    }
}

} // namespace metersim
