#include "standard_input.h"

#include <windows.h>

namespace pelmora {

qint64 readStandardInput(char* buffer, qint64 size)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return 0;
    DWORD n = 0;
    if (!ReadFile(input, buffer, static_cast<DWORD>(size), &n, nullptr))
        // The writing end of a pipe closed: the end of the input, as on the other platforms.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    return static_cast<qint64>(n);
}

} // namespace pelmora
