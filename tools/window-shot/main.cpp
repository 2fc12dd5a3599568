// Renders the main window as it stands after start-up, the title splash, and the first port
// prompt as it offers the meters found, to PNG files:
//   pelmora-window-shot OUTPUT_DIR
// Runs headless (offscreen unless another platform is asked for).
#include "acquisition/meter_finder.h"
#include "acquisition/port_setup_flow.h"
#include "main_window/measure_controller.h"
#include "main_window/title_window.h"
#include "platform/qt_dialogs.h"
#include "platform/window_placement.h"
#include "serial/comm_control_factory.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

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

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelmora-window-shot OUTPUT_DIR\n");
        return 2;
    }
    pelmora::useJapaneseInterfaceFont();
    const QDir out(QString::fromLocal8Bit(argv[1]));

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
    pelmora::PortSetupFlow(controller.MSComm1(), controller.MSComm2(), boxes, &finder).run();
    ok = pictured && ok;
    return ok ? 0 : 1;
}
