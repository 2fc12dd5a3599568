#include "acquisition/listening_port.h"
#include "acquisition/meter_line.h"
#include "serial/serial_line_posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora {
namespace {

class PosixListeningPort : public ListeningPort
{
public:
    PosixListeningPort(int fd, const termios& before) : fd_(fd), before_(before) {}
    // The line as it was: a port that turned out to be someone else's keeps its settings.
    ~PosixListeningPort() override
    {
        ::tcsetattr(fd_, TCSANOW, &before_);
        ::close(fd_);
    }
    PosixListeningPort(const PosixListeningPort&) = delete;
    PosixListeningPort& operator=(const PosixListeningPort&) = delete;

    std::ptrdiff_t read(std::uint8_t* into, std::size_t size,
                        std::chrono::milliseconds wait) override
    {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (ready < 0)
            return errno == EINTR ? 0 : -1;
        if (ready == 0)
            return 0;
        if ((p.revents & POLLIN) == 0)
            return -1; // hung up (the other end of a pseudo-terminal went) or failed
        const ssize_t got = ::read(fd_, into, size);
        if (got < 0)
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
        return got;
    }

private:
    int fd_;
    termios before_;
};

std::string failure(const char* what, int code)
{
    return std::string(what) + ": " + std::strerror(code);
}

} // namespace

std::unique_ptr<ListeningPort> openListeningPort(const CataloguedPort& port, std::string* error)
{
    // Only a character device can be a serial port; anything else (a FIFO left in the port
    // directory, a plain file) could block the open or mean nothing.
    struct stat info
    {
    };
    if (::stat(port.device.c_str(), &info) != 0) {
        *error = failure("stat", errno);
        return nullptr;
    }
    if (!S_ISCHR(info.st_mode)) {
        *error = "not a character device";
        return nullptr;
    }
    // Without O_NONBLOCK a serial port without carrier keeps the open waiting.
    const int fd = ::open(port.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = failure("open", errno);
        return nullptr;
    }
    termios before{};
    if (::tcgetattr(fd, &before) != 0) {
        *error = failure("tcgetattr", errno);
        ::close(fd);
        return nullptr;
    }
    termios line = before;
    const bool written = writeLine(line, kMeterLine);
    if (!written || ::tcsetattr(fd, TCSANOW, &line) != 0) {
        *error = written ? failure("tcsetattr", errno) : "the line has no termios form";
        ::tcsetattr(fd, TCSANOW, &before);
        ::close(fd);
        return nullptr;
    }
    // RTS raised and DTR on, as the program has them on a meter's port. Pseudo-terminals have
    // no modem lines and refuse them; they stream all the same.
    ModemLines modem = modemLinesOf(kMeterLine);
    if (modem.raise != 0)
        (void)::ioctl(fd, TIOCMBIS, &modem.raise);
    if (modem.drop != 0)
        (void)::ioctl(fd, TIOCMBIC, &modem.drop);
    ::tcflush(fd, TCIFLUSH);
    return std::make_unique<PosixListeningPort>(fd, before);
}

} // namespace pelmora
