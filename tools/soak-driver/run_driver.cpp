// Runs the real program headless on the meters of COM1 and COM2 as a user would, once: answers
// the port prompts with 1 and 2 (with --accept-offers: the program first looks for meters on
// the computer's ports, as it ships, and each prompt is accepted as it came filled), waits until
// both values, the power and the day's energy are shown, then makes a timed run and saves its
// result into OUTPUT_DIR with a fixed date (so that two builds fed the same frames write the same
// bytes). Prints what the boxes showed and the file written; the exit status says whether all of it
// happened. With SHOT, the main window as it showed the readings goes there as a picture.
//   pelmora-run-driver [--accept-offers] OUTPUT_DIR [RUN_SECONDS [SHOT.png]]
#include "acquisition/component_registration.h"
#include "acquisition/meter_finder.h"
#include "com/client.h"
#include "driver_dialogs.h"
#include "main_window/measure_controller.h"
#include "serial/comm_control_factory.h"
#include "serial/port_catalogue.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int failed(const char* what, const DriverDialogs& dialogs)
{
    std::fprintf(stderr, "pelmora-run-driver: %s\n", what);
    for (const auto& message : dialogs.messages)
        std::fprintf(stderr, "  message: %s\n", qPrintable(message.toString()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const pelmora::com::Apartment apartment;
    const bool acceptOffers = argc > 1 && std::strcmp(argv[1], "--accept-offers") == 0;
    if (acceptOffers) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelmora-run-driver [--accept-offers] OUTPUT_DIR "
                             "[RUN_SECONDS [SHOT.png]]\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    DriverDialogs dialogs(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("5"),
                          acceptOffers);

    // As the program does on its first start.
    const pelmora::ComponentCheck component = pelmora::ensureComponentRegistered(
        pelmora::componentLibraryCandidates(QCoreApplication::applicationDirPath()));
    if (!component.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(component.description));
        return failed("the component cannot be used", dialogs);
    }

    pelmora::MeasureController::Options options;
    if (acceptOffers)
        options.meterFinder =
            std::make_shared<pelmora::ProbingMeterFinder>(pelmora::systemPortCatalogue());
    options.holdTitle = [] {};
    options.endProgram = [] {};
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, options);
    controller.startUp();
    internals(controller).timedRun().setSaveTarget(
        [&] { return output; }, [] { return QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0)); });

    internals(controller).pressPortSet();
    for (const QString& entry : dialogs.portEntries)
        std::printf("port prompt: %s\n", entry.toUtf8().constData());
    if (!internals(controller).port(pelmora::Meter::One).portOpen() || !internals(controller).port(pelmora::Meter::Two).portOpen())
        return failed("the ports did not open", dialogs);

    // The boxes a user reads, found by their names as a screen reader or a test tool would.
    std::vector<const QLineEdit*> boxes;
    for (const char* name : {"txtValue1", "txtValue2", "txtPower", "txtPowerToday"})
        boxes.push_back(controller.window().findChild<QLineEdit*>(QLatin1String(name)));
    if (std::find(boxes.begin(), boxes.end(), nullptr) != boxes.end())
        return failed("a box of the main window is missing", dialogs);
    const bool shown = QTest::qWaitFor(
        [&] {
            for (const QLineEdit* box : boxes)
                if (box->text().isEmpty())
                    return false;
            return true;
        },
        20000);
    for (const QLineEdit* box : boxes)
        std::printf("%s: %s\n", qPrintable(box->objectName()), box->text().toUtf8().constData());
    if (!shown)
        return failed("not every box showed a value", dialogs);
    if (argc > 3 && !controller.window().grab().save(QString::fromLocal8Bit(argv[3])))
        return failed("the picture could not be written", dialogs);

    internals(controller).pressMeasure();
    pelmora::ResultWindow* result = nullptr;
    const bool ended = QTest::qWaitFor(
        [&] {
            result = internals(controller).timedRun().resultWindow().existing();
            return result != nullptr && result->isVisible();
        },
        30000);
    if (!ended)
        return failed("the timed run did not end with its result window", dialogs);
    const QStringList before = QDir(output).entryList({QStringLiteral("*.csv")}, QDir::Files);
    result->saveButton().click();
    const QStringList after = QDir(output).entryList({QStringLiteral("*.csv")}, QDir::Files);
    if (after.size() != before.size() + 1)
        return failed("the result was not saved", dialogs);
    for (const QString& name : after)
        if (!before.contains(name))
            std::printf("csv: %s\n", qPrintable(QDir(output).filePath(name)));
    std::fflush(stdout);
    return 0;
}
