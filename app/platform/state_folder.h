// The folder where the program keeps its own files (the log, the record of a run in progress):
// %LOCALAPPDATA%\Pelmora on Windows, $XDG_STATE_HOME/pelmora (~/.local/state/pelmora) elsewhere.
#pragma once

#include <QString>

namespace pelmora {

// The folder's path, whether or not it exists yet; "" when the system names none.
QString stateFolder();

} // namespace pelmora
