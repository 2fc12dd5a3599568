// Where the big view opens: full-screen on a screen the main window is not on (the projector),
// or maximised on the main window's screen when there is no other. A screen showing the same
// area as the main window's (a mirrored projector) is no other screen.
#pragma once

#include <QRect>
#include <vector>

namespace pelmora {

struct BigViewPlacement
{
    int screen = -1; // index into the screens given; -1 without any screen
    bool fullScreen = false;

    bool operator==(const BigViewPlacement&) const = default;
};

// `screens`: the screens' geometries in the system's order; `mainScreen`: the index of the
// main window's screen, or -1 when it is not known (the first screen is taken then). With
// several other screens the first of them in the system's order is taken.
BigViewPlacement chooseBigViewPlacement(const std::vector<QRect>& screens, int mainScreen);

} // namespace pelmora
