// Placement and look shared by all of the program's windows.
#pragma once

#include <QColor>

class QWidget;

namespace pelmora {

// Background of every window of the program.
inline const QColor windowYellow{255, 255, 0};

// Moves a top-level window to the centre of the screen's available area, using the size
// its layout asks for.
void centreOnScreen(QWidget& window);

// Paints a window at once, so that its contents are on the screen before a long handler
// keeps the thread busy: waits (briefly, handling events) until the window system shows it.
void paintNow(QWidget& window);

// Makes the default face one with Japanese glyphs where the system has one, so that mixed
// texts do not fall back to a face of another script.
void useJapaneseInterfaceFont();

} // namespace pelmora
