// The big view rendered at every window size from 800×600 to 3840×2160 pixels, at the scaling
// the test runs under (QT_SCALE_FACTOR 1, 1.25 or 1.5: Qt lays out in logical pixels, the
// screen's pixels divided by the scaling), with and without a run, with everyday texts and with
// the longest a reading can make: every control inside the window, none over another, every
// text whole inside its control. On a 1024×768 projector each of the three readings' digits is
// at least a sixth of the window's height tall, measured on the picture.
#include "acquisition/function_codes.h"
#include "acquisition/live_display_fan_out.h"
#include "big_view/big_value_box.h"
#include "big_view/big_view_handler.h"
#include "big_view/big_view_window.h"
#include "measurement/run_record.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace pelmora {
namespace {

class NoMainWindow : public LiveDisplay
{
public:
    void showValue(Meter, const QString&) override {}
    void showCaptions(Meter, const FunctionCaptions&) override {}
    void showDroppedFrames(Meter, long, const QString&) override {}
    void showSilence(Meter, int) override {}
    void showHeard(Meter) override {}
    void showPower(const QString&) override {}
    void showEnergy(const QString&, double) override {}
};

struct Texts
{
    const char* what;
    const char* meter1;
    const char* code1;
    const char* meter2;
    const char* code2;
    const char* power;
    double joules;
    int silentFor; // -1: both meters send
    const char* remaining;
};

const Texts everyday = {"everyday texts", "11.79", "DCV", "246.2", "DmA", "2.902698", 881.4, -1, "37"};
// The longest texts a reading, the power, the energy and the countdown make.
const Texts longest = {"the longest texts", "-1.234E-05", "CAP", "-1.234E-05", "DuA",
                       "-1.234568E-05", 1.234567e10, 9999, "32767"};

class BigViewSizing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        BigViewOptions options;
        options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        options.usesPath = folder.filePath(QStringLiteral("everyday-uses.txt"));
        options.shippedUsesPath = folder.filePath(QStringLiteral("none.txt"));
        options.refresh = std::chrono::milliseconds(0);
        view.reset(BigViewHandler::createWindow(readings, record, options));
        view->show();
    }

    void show(const Texts& t, bool run)
    {
        readings.showValue(Meter::One, QString::fromLatin1(t.meter1));
        readings.showCaptions(Meter::One, *captionsFor(QString::fromLatin1(t.code1)));
        readings.showValue(Meter::Two, QString::fromLatin1(t.meter2));
        readings.showCaptions(Meter::Two, *captionsFor(QString::fromLatin1(t.code2)));
        readings.showPower(QString::fromLatin1(t.power));
        readings.showEnergy(QString(), t.joules);
        if (t.silentFor >= 0) {
            readings.showSilence(Meter::One, t.silentFor);
            readings.showSilence(Meter::Two, t.silentFor);
        } else {
            readings.showHeard(Meter::One);
            readings.showHeard(Meter::Two);
        }
        record.clear();
        if (run) {
            const double seconds = QString::fromLatin1(t.remaining).toDouble() + 3;
            record.start(QString::number(seconds), seconds, QDateTime::currentDateTime());
            for (int i = 0; i < 3; ++i)
                record.append({1.0, 2.0, 2.5f});
        }
    }

    // The window at a screen's size in its pixels, in Qt's.
    void resizeTo(QSize physical)
    {
        const double scale = view->devicePixelRatioF();
        view->resize(qRound(physical.width() / scale), qRound(physical.height() / scale));
        QApplication::processEvents();
    }

    QList<QWidget*> controls() const
    {
        QList<QWidget*> shown;
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->objectName().startsWith(QLatin1String("qt_")))
                shown << child;
        return shown;
    }

    // Every control inside the window and apart from the others, its text whole.
    void expectEverythingFits()
    {
        const QList<QWidget*> shown = controls();
        ASSERT_GE(shown.size(), 19);
        for (QWidget* c : shown) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_TRUE(view->rect().contains(c->geometry())) << c->x() << "," << c->y() << " "
                                                              << c->width() << "x" << c->height();
            for (QWidget* other : shown) {
                if (other != c) {
                    EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                        << "over " << other->objectName().toStdString();
                }
            }
            if (auto* label = qobject_cast<QLabel*>(c)) {
                const QFontMetricsF metrics(label->font());
                EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
                    << label->text().toStdString();
                EXPECT_LE(metrics.height(), label->height()) << label->text().toStdString();
            } else if (auto* box = qobject_cast<BigValueBox*>(c)) {
                if (!box->text().isEmpty()) {
                    EXPECT_FALSE(box->textRect().isEmpty());
                    EXPECT_TRUE(QRectF(box->rect()).contains(box->textRect()))
                        << box->text().toStdString();
                }
            } else if (auto* button = qobject_cast<QPushButton*>(c)) {
                EXPECT_LE(button->sizeHint().width(), button->width());
                EXPECT_LE(button->fontMetrics().height(), button->height());
            }
        }
    }

    // How tall the digits of a box are on the window's picture, in Qt's pixels: the rows
    // holding dark ink, inside the box's frame.
    double inkHeight(const QImage& picture, const char* name) const
    {
        const QWidget* box = view->findChild<QWidget*>(QString::fromLatin1(name));
        const double ratio = picture.devicePixelRatio();
        const QRect inside = QRectF(box->geometry().adjusted(0, box->height() / 16, 0,
                                                             -box->height() / 16)
                                        .topLeft() * ratio,
                                    QSizeF(box->width(), box->height() * 7 / 8.0) * ratio)
                                 .toRect()
                                 .adjusted(4, 0, -4, 0);
        int top = -1, bottom = -1;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (qGray(picture.pixel(x, y)) < 110) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? 0 : (bottom - top + 1) / ratio;
    }

    QTemporaryDir folder;
    NoMainWindow main;
    LiveDisplayFanOut readings{main};
    RunRecord record;
    std::unique_ptr<BigViewWindow> view;
};

TEST_F(BigViewSizing, NothingIsCutOffOrOverlapsFrom800x600To3840x2160)
{
    const QSize screens[] = {{800, 600},   {1024, 768},  {1280, 720},  {1366, 768},
                             {1280, 1024}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    for (const Texts* texts : {&everyday, &longest}) {
        for (const bool run : {false, true}) {
            show(*texts, run);
            for (const QSize& screen : screens) {
                SCOPED_TRACE(QStringLiteral("%1, %2x%3 at %4, %5")
                                 .arg(QString::fromLatin1(texts->what))
                                 .arg(screen.width())
                                 .arg(screen.height())
                                 .arg(view->devicePixelRatioF())
                                 .arg(run ? QStringLiteral("a run going") : QStringLiteral("no run"))
                                 .toStdString());
                resizeTo(screen);
                expectEverythingFits();
            }
        }
    }
}

TEST_F(BigViewSizing, OnA1024x768ProjectorEachReadingIsASixthOfTheHeight)
{
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "a run going" : "no run");
        show(everyday, run);
        resizeTo({1024, 768});
        const QImage picture = view->grab().toImage();
        const double sixth = view->height() / 6.0;
        for (const char* name : {"txtValue1", "txtValue2", "txtPower"}) {
            SCOPED_TRACE(name);
            const auto* box = view->findChild<BigValueBox*>(QString::fromLatin1(name));
            EXPECT_GE(box->digitHeight(), sixth);
            EXPECT_GE(inkHeight(picture, name), sixth);
            // And not much more: the ink is the digits', not something larger.
            EXPECT_LE(inkHeight(picture, name), box->height());
        }
    }
}

} // namespace
} // namespace pelmora
