// Renders the main window as it stands after start-up, the title splash, and the first port
// prompt as it offers the meters found, to PNG files:
//   pelmora-window-shot OUTPUT_DIR
// or the main, result and per-second windows as they fit a screen whose available area is
// WIDTHxHEIGHT physical pixels (QT_SCALE_FACTOR gives the scaling), to fit-<W>x<H>-<percent>-*.png:
//   pelmora-window-shot OUTPUT_DIR WIDTHxHEIGHT
// or the comparison window on a lesson's four runs (loads of 5, 10, 20 and 40 Ω on one
// generator), its I–V and summary tabs and its page, to compare-*.png:
//   pelmora-window-shot OUTPUT_DIR compare
// or the big view at 1024×768 in the middle of a run (big-view.png), and in its dark theme
// between runs (big-view-dark.png):
//   pelmora-window-shot OUTPUT_DIR big-view
// Runs headless (offscreen unless another platform is asked for).
#include "acquisition/function_codes.h"
#include "acquisition/live_display_fan_out.h"
#include "acquisition/meter_finder.h"
#include "big_view/big_view_handler.h"
#include "big_view/big_view_window.h"
#include "compare/compare_handler.h"
#include "compare/compare_window.h"
#include "compare/comparison_painter.h"
#include "acquisition/port_setup_flow.h"
#include "main_window/measure_controller.h"
#include "main_window/measure_window.h"
#include "main_window/title_window.h"
#include "measurement/result_window.h"
#include "measurement/per_second_window.h"
#include "platform/qt_dialogs.h"
#include "platform/window_placement.h"
#include "serial/comm_control_factory.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cmath>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace {

// Boxes are never shown while the picture is taken; anything asked answers the default.
class NoDialogs : public pelmora::Dialogs
{
public:
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    pelmora::MessageResult messageBox(const QString&, const QString&, pelmora::MessageIcon,
                                      pelmora::MessageButtons,
                                      pelmora::MessageResult defaultButton) override
    {
        return defaultButton;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString folderName(const QString&, const QString&) override { return {}; }
};

// Two meters on USB adapters, as a classroom PC shows them.
class PictureFinder : public pelmora::MeterFinder
{
public:
    std::vector<pelmora::PortFinding> find(const std::vector<int>&) override
    {
        return {{{3, "COM3", "USB Serial Port"}, pelmora::ProbeOutcome::Meter, "DCV", {}},
                {{5, "COM5", "USB Serial Port"}, pelmora::ProbeOutcome::Meter, "DmA", {}}};
    }
    bool portExists(int) override { return false; }
};

bool save(QWidget& widget, const QString& path)
{
    QApplication::processEvents();
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The three windows as they fit an area of `physical` pixels at the application's scaling.
bool saveFitted(const QDir& out, const QSize& physical)
{
    const qreal scale = qApp->devicePixelRatio();
    const QRect area(QPoint(), (QSizeF(physical) / scale).toSize());
    const QString stem = QStringLiteral("fit-%1x%2-%3-")
                             .arg(physical.width())
                             .arg(physical.height())
                             .arg(qRound(scale * 100));
    pelmora::MeasureWindow main;
    pelmora::ResultWindow result;
    pelmora::PerSecondWindow second;
    bool ok = true;
    for (const auto& [window, name] : {std::pair<QWidget*, const char*>{&main, "main"},
                                       {&result, "result"},
                                       {&second, "per-second"}}) {
        pelmora::fitIntoArea(*window, area);
        window->show();
        ok = save(*window, out.filePath(stem + QLatin1String(name) + QStringLiteral(".png"))) && ok;
        window->hide();
    }
    return ok;
}

// A lesson: one generator (about 3 V, 4 Ω inside, cranked a little unevenly) loaded with 5, 10,
// 20 and 40 Ω, half a minute each, kept with their conditions; the comparison window shows them.
bool saveComparison(const QDir& out)
{
    QTemporaryDir folder;
    pelmora::RunLibrary library(folder.filePath(QStringLiteral("runs.sqlite")));
    const QDate today = QDate::currentDate();
    const double loads[] = {5, 10, 20, 40};
    for (int n = 0; n < 4; ++n) {
        pelmora::RunRecord record;
        record.setCaptions({pelmora::MeterCaptions{QStringLiteral("電\u3000圧"),
                                                   QStringLiteral("電\u3000圧 [V]")},
                            pelmora::MeterCaptions{QStringLiteral("電\u3000流"),
                                                   QStringLiteral("電\u3000流 [mA]")}});
        record.start(QStringLiteral("30"), 30, QDateTime(today, QTime(10, 5 * n)));
        for (int t = 1; t <= 30; ++t) {
            const double emf = 3.0 + 0.06 * std::sin(t / 2.5 + n) + 0.03 * std::sin(t * 1.7);
            const double amperes = emf / (loads[n] + 4.0);
            const double volts = std::round(amperes * loads[n] * 1000) / 1000;
            const double milliamperes = std::round(amperes * 10000) / 10;
            record.append({volts, milliamperes, static_cast<float>(volts * milliamperes / 1000)});
        }
        record.finish();
        library.add(record, QStringLiteral("%1Ω").arg(loads[n]));
    }

    NoDialogs dialogs;
    pelmora::CompareWindow* window = pelmora::CompareHandler::createWindow(library, dialogs);
    window->resize(1000, 680);
    window->show();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabGraphs"));
    bool ok = true;
    tabs->setCurrentIndex(static_cast<int>(pelmora::ComparisonGraph::VoltageOverCurrent));
    ok = save(*window, out.filePath(QStringLiteral("compare-window.png"))) && ok;
    tabs->setCurrentIndex(static_cast<int>(pelmora::ComparisonGraph::Summary));
    ok = save(*window, out.filePath(QStringLiteral("compare-summary.png"))) && ok;
    const auto* handler = window->findChild<pelmora::CompareHandler*>();
    const QString page = out.filePath(QStringLiteral("compare-page.png"));
    if (!pelmora::comparisonPictureImage(*handler->comparison())
             .scaledToWidth(1200, Qt::SmoothTransformation)
             .save(page)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(page));
        ok = false;
    } else {
        std::printf("%s\n", qPrintable(page));
    }
    delete window;
    return ok;
}

// A display that shows nothing: the big view is pictured alone.
class NoDisplay : public pelmora::LiveDisplay
{
public:
    void showValue(pelmora::Meter, const QString&) override {}
    void showCaptions(pelmora::Meter, const pelmora::FunctionCaptions&) override {}
    void showDroppedFrames(pelmora::Meter, long, const QString&) override {}
    void showSilence(pelmora::Meter, int) override {}
    void showHeard(pelmora::Meter) override {}
    void showPower(const QString&) override {}
    void showEnergy(const QString&, double) override {}
};

// The big view on a projector's 1024×768: a generator at about 11.8 V and 246 mA, 23 seconds
// into a one-minute run after some minutes of cranking; then in the dark theme after the run.
bool saveBigView(const QDir& out)
{
    using pelmora::Meter;
    QTemporaryDir folder;
    NoDisplay main;
    pelmora::LiveDisplayFanOut readings(main);
    pelmora::RunRecord record;
    readings.showValue(Meter::One, QStringLiteral("11.79"));
    readings.showCaptions(Meter::One, *pelmora::captionsFor(QStringLiteral("DCV")));
    readings.showValue(Meter::Two, QStringLiteral("246.2"));
    readings.showCaptions(Meter::Two, *pelmora::captionsFor(QStringLiteral("DmA")));
    readings.showPower(QStringLiteral("2.902698"));
    readings.showEnergy(QStringLiteral("0.000244833333333333"), 881.4);
    record.start(QStringLiteral("60"), 60, QDateTime::currentDateTime());
    for (int t = 1; t <= 23; ++t) {
        const double volts = 11.8 + 0.25 * std::sin(t / 3.0);
        const double milliamperes = 246 + 6 * std::sin(t / 3.0 + 0.4);
        record.append({volts, milliamperes, static_cast<float>(volts * milliamperes / 1000)});
    }

    pelmora::BigViewOptions options;
    options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    options.usesPath = folder.filePath(QStringLiteral("everyday-uses.txt"));
    options.shippedUsesPath = QStringLiteral(PELMORA_EVERYDAY_USES_FILE);
    options.refresh = std::chrono::milliseconds(0);
    pelmora::BigViewWindow* view = pelmora::BigViewHandler::createWindow(readings, record, options);
    view->resize(1024, 768);
    view->show();
    bool ok = save(*view, out.filePath(QStringLiteral("big-view.png")));
    record.finish();
    view->findChild<pelmora::BigViewHandler*>()->toggleTheme();
    ok = save(*view, out.filePath(QStringLiteral("big-view-dark.png"))) && ok;
    delete view;
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: pelmora-window-shot OUTPUT_DIR [WIDTHxHEIGHT | compare | big-view]\n");
        return 2;
    }
    pelmora::useJapaneseInterfaceFont();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (argc == 3 && QLatin1String(argv[2]) == QLatin1String("compare"))
        return saveComparison(out) ? 0 : 1;
    if (argc == 3 && QLatin1String(argv[2]) == QLatin1String("big-view"))
        return saveBigView(out) ? 0 : 1;
    if (argc == 3) {
        const QStringList size = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        const QSize physical = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
        if (physical.isEmpty()) {
            std::fprintf(stderr, "not a size: %s\n", argv[2]);
            return 2;
        }
        return saveFitted(out, physical) ? 0 : 1;
    }

    pelmora::TitleWindow title;
    title.show();
    bool ok = save(title, out.filePath(QStringLiteral("title-splash.png")));
    title.hide();

    NoDialogs dialogs;
    pelmora::MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] {};
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, options);
    controller.startUp();
    ok = save(controller.window(), out.filePath(QStringLiteral("main-window.png"))) && ok;

    // The port button's first prompt: pictured, then every box is closed unanswered.
    controller.window().show();
    pelmora::QtDialogs boxes(&controller.window());
    PictureFinder finder;
    bool pictured = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (!pictured) {
            pictured = true;
            ok = save(*box, out.filePath(QStringLiteral("port-prompt.png"))) && ok;
        }
        box->close();
    });
    closer.start(50);
    pelmora::MeasureControllerInternals parts = internals(controller);
    pelmora::PortSetupFlow(parts.port(pelmora::Meter::One), parts.port(pelmora::Meter::Two), boxes,
                           &finder)
        .run();
    ok = pictured && ok;
    return ok ? 0 : 1;
}
