// The program's windows on a classroom projector's 1024×768 screen, and on the same screen at
// 125 % and 150 % scaling (the logical pixels Qt then works in): each stays inside the
// available area and shows every control at once, scaled down rather than cut off or scrolled.
#include "main_window/measure_window.h"
#include "measure_window_access.h"
#include "measurement/picture_box.h"
#include "measurement/result_window.h"
#include "measurement/per_second_window.h"
#include "platform/window_placement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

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

// Room for a usual frame (a caption and borders) around the window.
QRect framed(const QWidget& window)
{
    return window.geometry().adjusted(0, 0, 16, 39);
}

// Fits the window into the area and checks it there: inside the area with a frame, nothing
// scrolls, every one of the form's controls lies inside the window, the window is not
// shrunk further than it needs, and `far` (a control at an edge) now has a smaller font.
void expectFitsWhole(QWidget& window, const QRect& area, QWidget& far)
{
    const double pointsBefore = far.font().pointSizeF();
    const QSize designed = window.sizeHint();
    fitIntoArea(window, area);
    EXPECT_TRUE(area.contains(framed(window))) << "window at " << window.x() << "," << window.y()
                                               << " " << window.width() << "x" << window.height();
    EXPECT_EQ(window.findChild<QScrollArea*>(), nullptr);
    EXPECT_TRUE(window.isAncestorOf(&far));
    EXPECT_LT(far.font().pointSizeF(), pointsBefore);
    // The shape stays: both sides shrink alike, and the side that limits nearly fills the room.
    const QSize room = area.size() - 2 * QSize(16, 39);
    const double wide = double(window.width()) / designed.width();
    const double high = double(window.height()) / designed.height();
    EXPECT_NEAR(wide, high, 0.08);
    EXPECT_TRUE(window.width() > room.width() * 0.9 || window.height() > room.height() * 0.9)
        << window.width() << "x" << window.height();

    window.show();
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->objectName().isEmpty() ||
            child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect at(child->mapTo(&window, QPoint()), child->size());
        EXPECT_TRUE(window.rect().contains(at)) << child->objectName().toStdString();
    }
    window.hide();

    // Fitting again keeps the size (the position may follow a frame that is now known).
    const QSize before = window.size();
    fitIntoArea(window, area);
    EXPECT_EQ(window.size(), before);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
}

TEST(WindowFit, TheMainWindowScalesDownToFitAndKeepsItsControls)
{
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        MeasureWindow window;
        Ui::frmMeasure& ui = test::MeasureWindowAccess::ui(window);
        expectFitsWhole(window, s.area, *ui.cmdEnd);
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdPortSet")), ui.cmdPortSet);
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtValue1")), ui.txtValue1);
    }
}

// The smaller windows are scaled only where they need it, and fit either way.
void expectFits(QWidget& window, const QRect& area, QWidget& far)
{
    window.adjustSize();
    const QSize needed = window.size() + 2 * QSize(16, 39);
    if (needed.width() > area.width() || needed.height() > area.height()) {
        expectFitsWhole(window, area, far);
    } else {
        const QSize before = window.size();
        fitIntoArea(window, area);
        EXPECT_EQ(window.size(), before);
    }
    EXPECT_TRUE(area.contains(framed(window)));
}

TEST(WindowFit, TheResultAndPerSecondWindowsFit)
{
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        ResultWindow result;
        auto* check = result.findChild<QPushButton*>(QStringLiteral("cmdCheck"));
        ASSERT_NE(check, nullptr);
        expectFits(result, s.area, *check);
        PerSecondWindow second;
        auto* close = second.findChild<QPushButton*>(QStringLiteral("cmdClose"));
        ASSERT_NE(close, nullptr);
        expectFits(second, s.area, *close);
    }
}

// A graph drawn after the window has been fitted fills its scaled picture box exactly, and the
// box keeps the graph's proportions.
TEST(WindowFit, AGraphDrawnAfterFittingFillsItsScaledPicture)
{
    MeasureWindow window;
    PictureBox& picture = *test::MeasureWindowAccess::ui(window).picGraph1;
    const QSize designed = picture.size();
    fitIntoArea(window, screens[2].area);
    window.show();
    ASSERT_LT(picture.width(), designed.width());
    EXPECT_NEAR(double(picture.width()) / picture.height(),
                double(designed.width()) / designed.height(), 0.02);
    picture.setScale({0, 10, 100, 0});
    picture.clear();
    picture.line({0, 10}, {100, 0}, Qt::black);
    const QImage& image = picture.image();
    const qreal ratio = image.devicePixelRatio();
    EXPECT_EQ(image.size(), picture.size() * ratio);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(right, bottom), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(right, 0), QColor(Qt::white));
}

// Controls placed at fixed positions (no layout) move and shrink with the window.
TEST(WindowFit, ControlsAtFixedPositionsScaleWithTheWindow)
{
    QWidget window;
    window.resize(1200, 900);
    auto* corner = new QLabel(QStringLiteral("右下"), &window);
    corner->setObjectName(QStringLiteral("lblCorner"));
    corner->setGeometry(1000, 800, 200, 100);
    fitIntoArea(window, screens[0].area);
    EXPECT_TRUE(screens[0].area.contains(framed(window)));
    EXPECT_LT(window.width(), 1200);
    EXPECT_TRUE(window.rect().contains(corner->geometry()));
    EXPECT_EQ(corner->geometry().right(), window.rect().right());
    EXPECT_EQ(corner->geometry().bottom(), window.rect().bottom());
}

TEST(WindowFit, AWindowThatFitsKeepsItsSizeAndFontsAndIsCentred)
{
    {
        QWidget window;
        window.resize(300, 200);
        fitIntoArea(window, QRect(100, 50, 1024, 728));
        EXPECT_EQ(window.size(), QSize(300, 200));
        EXPECT_EQ(window.geometry().center(), QRect(100, 50, 1024, 728).center());
    }
    {
        const QRect wide(0, 0, 1920, 1040);
        MeasureWindow window;
        Ui::frmMeasure& ui = test::MeasureWindowAccess::ui(window);
        const QSize designed = window.sizeHint();
        const double points = ui.txtPower->font().pointSizeF();
        fitIntoArea(window, wide);
        EXPECT_EQ(window.size(), designed);
        EXPECT_EQ(ui.txtPower->font().pointSizeF(), points);
        EXPECT_TRUE(wide.contains(framed(window)));
    }
}

} // namespace
} // namespace pelmora
