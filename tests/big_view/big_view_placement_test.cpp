// Where the big view opens, from the screens' geometries and the main window's screen.
#include "big_view/big_view_placement.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Each case gives the screens' rectangles, the main window's screen index and the expected
// placement as a screen index and a full-screen flag. An index of -1 or one past the screens is
// treated as the first screen. A screen counts as another only if it has area and does not cover
// the main one, as a mirror or overlap does. With no such screen the view is maximised on the main
// window's own screen, and with no screen at all the index is -1.
TEST(BigViewPlacement, FullScreenOnAnotherScreenElseMaximisedOnTheMainWindowsOwn)
{
    // The projector starts at x 1366, where the laptop ends, so the two touch without overlapping;
    // the screen above lies at negative y.
    const QRect laptop(0, 0, 1366, 768);
    const QRect projector(1366, 0, 1024, 768);
    const QRect above(0, -1080, 1920, 1080);
    struct Case
    {
        const char* what;
        std::vector<QRect> screens;
        int mainScreen;
        BigViewPlacement expected;
    };
    const Case cases[] = {
        {"no screen at all", {}, 0, {-1, false}},
        {"one screen", {laptop}, 0, {0, false}},
        {"the projector beside the laptop", {laptop, projector}, 0, {1, true}},
        {"the main window moved to the projector", {laptop, projector}, 1, {0, true}},
        {"the projector listed first", {projector, laptop}, 1, {0, true}},
        {"a screen above", {laptop, above}, 0, {1, true}},
        {"the main window's screen unknown: the first is its", {laptop, projector}, -1, {1, true}},
        {"an index past the screens: the first is its", {laptop, projector}, 7, {1, true}},
        {"a mirrored projector shows the same area", {laptop, laptop}, 1, {1, false}},
        {"a screen overlapping the main one", {laptop, QRect(1000, 0, 1024, 768)}, 0, {0, false}},
        {"a screen without area", {laptop, QRect(1366, 0, 0, 0)}, 0, {0, false}},
        {"three screens: the first other one", {laptop, projector, above}, 1, {0, true}},
        {"three screens, the main window on the first", {laptop, projector, above}, 0, {1, true}},
    };
    // Each failure carries its case's description.
    for (const Case& c : cases)
        EXPECT_EQ(chooseBigViewPlacement(c.screens, c.mainScreen), c.expected) << c.what;
}

} // namespace
} // namespace pelmora
