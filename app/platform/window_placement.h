// Placement and look shared by all of the program's windows.
#pragma once

#include <QColor>
#include <QRect>

class QWidget;

namespace pelmora {

// Background of every window of the program.
inline const QColor windowYellow{255, 255, 0};

// Moves a top-level window to the centre of the screen's available area, using the size
// its layout asks for, and keeps it inside that area (fitIntoArea).
void centreOnScreen(QWidget& window);

// Keeps a top-level window inside `area` (available screen coordinates, window frame included):
// a window larger than the area has its contents scaled down by one factor (the sizes and
// positions of its controls, their fonts, the layouts' margins and spacing) until it fits, so
// that it shows everything at once without scrolling; the window is then centred in the area,
// never with its title bar above or left of it. A window that fits keeps its size. Picture boxes
// keep their drawings only stretched: fit a window before drawing into it.
void fitIntoArea(QWidget& window, const QRect& area);

// Paints a window at once, so that its contents are on the screen before a long handler
// keeps the thread busy: waits (briefly, handling events) until the window system shows it.
void paintNow(QWidget& window);

// Brings a shown top-level window to the front: out of the taskbar if minimised (a maximised
// window stays maximised), raised and made active; a modal box open over it comes forward too,
// since it is the one that takes the input. A window not yet shown is left to show itself.
void bringToFront(QWidget& window);

// Makes the default face one with Japanese glyphs where the system has one, so that mixed
// texts do not fall back to a face of another script.
void useJapaneseInterfaceFont();

} // namespace pelmora
