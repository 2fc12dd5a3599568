// A window asked to come to the front: out of the taskbar, active, and a box open over it in
// front of it; a window that is still to be shown is left alone.
#include "platform/window_placement.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(BringToFront, AMinimisedWindowComesBackActiveKeepingItsMaximisedState)
{
    QWidget window;
    window.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);

    pelmora::bringToFront(window);
    EXPECT_EQ(window.windowState(), Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

    QWidget notYetShown;
    pelmora::bringToFront(notYetShown);
    EXPECT_FALSE(notYetShown.isVisible());
}

TEST(BringToFront, ABoxOpenOverTheWindowComesForwardWithIt)
{
    QWidget window;
    window.show();
    QDialog box(&window);
    box.setModal(true);
    box.show();
    window.setWindowState(Qt::WindowMinimized);

    pelmora::bringToFront(window);
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }, 5000));
}

} // namespace
