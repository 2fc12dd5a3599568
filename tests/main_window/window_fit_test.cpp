// The program's windows on a classroom projector's 1024×768 screen, and on the same screen at
// 125 % and 150 % scaling (the logical pixels Qt then works in): each stays inside the
// available area, and every control can still be reached.
#include "main_window/measure_window.h"
#include "measure_window_access.h"
#include "measurement/result_form.h"
#include "measurement/second_form.h"
#include "platform/window_placement.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace pelmora {
namespace {

struct Screen
{
    const char* what;
    QRect area; // available area, a 40-pixel taskbar below
};

const Screen screens[] = {
    {"1024x768", {0, 0, 1024, 728}},
    {"1024x768 at 125 %", {0, 0, 819, 582}},
    {"1024x768 at 150 %", {0, 0, 683, 485}},
};

// The window with a frame of the usual size lies inside the area, and `far` (a control at an
// edge of the window) can be scrolled into view.
void expectFitsAndReaches(QWidget& window, const QRect& area, QWidget& far)
{
    fitIntoArea(window, area);
    const QRect framed = window.geometry().adjusted(0, 0, 16, 39);
    EXPECT_TRUE(area.contains(framed)) << "window at " << window.x() << "," << window.y() << " "
                                       << window.width() << "x" << window.height();
    EXPECT_TRUE(window.isAncestorOf(&far));
    if (auto* scroll = window.findChild<QScrollArea*>()) {
        window.show();
        scroll->ensureWidgetVisible(&far, 0, 0);
        const QRect seen(far.mapTo(&window, QPoint()), far.size());
        EXPECT_TRUE(window.rect().contains(seen)) << far.objectName().toStdString();
        window.hide();
    }
    // Fitting again keeps the size (the position may follow a frame that is now known).
    const QSize before = window.size();
    fitIntoArea(window, area);
    EXPECT_EQ(window.size(), before);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

TEST(WindowFit, TheMainWindowFitsAndEveryControlCanBeReached)
{
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        MeasureWindow window;
        Ui::frmMeasure& ui = test::MeasureWindowAccess::ui(window);
        expectFitsAndReaches(window, s.area, *ui.cmdEnd);
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdPortSet")), ui.cmdPortSet);
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtValue1")), ui.txtValue1);
    }
}

TEST(WindowFit, TheResultAndPerSecondWindowsFit)
{
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        ResultForm result;
        auto* check = result.findChild<QPushButton*>(QStringLiteral("cmdCheck"));
        ASSERT_NE(check, nullptr);
        expectFitsAndReaches(result, s.area, *check);
        SecondForm second;
        auto* close = second.findChild<QPushButton*>(QStringLiteral("cmdClose"));
        ASSERT_NE(close, nullptr);
        expectFitsAndReaches(second, s.area, *close);
    }
}

TEST(WindowFit, AWindowThatFitsIsOnlyCentred)
{
    QWidget window;
    window.resize(300, 200);
    fitIntoArea(window, QRect(100, 50, 1024, 728));
    EXPECT_EQ(window.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(window.geometry().center(), QRect(100, 50, 1024, 728).center());
}

} // namespace
} // namespace pelmora
