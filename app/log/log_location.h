// Where the program keeps its files on this platform: %LOCALAPPDATA%\Pelmora on Windows,
// $XDG_STATE_HOME/pelmora (by default ~/.local/state/pelmora) elsewhere. Empty when the system
// names no such place.
#pragma once

#include <QString>

namespace pelmora {

QString programStateDirectory();

} // namespace pelmora
