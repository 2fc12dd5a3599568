// Renders the main window as it stands after start-up, and the title splash, to PNG files:
//   pelmora-window-shot OUTPUT_DIR
// Runs headless (offscreen unless another platform is asked for).
#include "main_window/measure_controller.h"
#include "main_window/title_window.h"
#include "platform/window_placement.h"
#include "serial/comm_control_factory.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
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
    return ok ? 0 : 1;
}
