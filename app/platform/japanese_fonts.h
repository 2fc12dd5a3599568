// The faces with Japanese glyphs the program prefers on this platform, best first.
#pragma once

#include <QStringList>

namespace pelmora {

QStringList japaneseInterfaceFamilies();

// The faces of the pages the program writes out (the result picture and its PDF), the same on
// every platform: its own copy of Noto Sans CJK JP, whose glyphs each stand for one character
// so that a PDF's text reads back as written, then the interface faces for anything it lacks.
// Needs a QGuiApplication.
QStringList japanesePageFamilies();

} // namespace pelmora
