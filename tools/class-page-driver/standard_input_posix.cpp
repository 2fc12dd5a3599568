/*
 * Wraps read(2) on standard input and retries only when a signal interrupts the wait.
 */
#include "standard_input.h"

#include <cerrno>
#include <unistd.h>

namespace pelmora {

qint64 readStandardInput(char* buffer, qint64 size)
{
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, static_cast<size_t>(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace pelmora
