// Reading the program's standard input as it comes, the platform's way: a console or a pipe on
// Windows, a terminal or a pipe elsewhere. Blocks until something arrives.
#pragma once

#include <QtGlobal>

namespace pelmora {

// Reads up to `size` bytes into `buffer`: the count read, 0 at the end of the input, -1 on an
// error. Waits for at least one byte.
qint64 readStandardInput(char* buffer, qint64 size);

} // namespace pelmora
