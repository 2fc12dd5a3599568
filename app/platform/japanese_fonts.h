// The faces with Japanese glyphs the program prefers on this platform, best first.
#pragma once

#include <QStringList>

namespace pelmora {

QStringList japaneseInterfaceFamilies();

} // namespace pelmora
