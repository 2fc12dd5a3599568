// The real program headless on the meters of COM1 and COM2, for the test of a run cut short:
//   pelmora-crash-driver run SECONDS [TICK_MS]
//     opens the ports as a user would (1 and 2), waits for both values, starts a timed run of
//     SECONDS and prints "tick N" after every tick, until it is killed or the run ends; the run
//     timer ticks every TICK_MS milliseconds (the program's 1000 by default), so that a test
//     need not wait out real seconds;
//   pelmora-crash-driver start DESKTOP
//     starts the program as a user would, answering every question with its default button (a
//     run left behind is saved into DESKTOP), prints each message as "message: TEXT" and every
//     file that appeared in DESKTOP as "csv: PATH", and ends.
#include "acquisition/component_registration.h"
#include "com/client.h"
#include "driver_dialogs.h"
#include "main_window/measure_controller.h"
#include "serial/comm_control_factory.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: pelmora-crash-driver run SECONDS [TICK_MS] | start DESKTOP\n");
    return 2;
}

pelmora::MeasureController::Options quietOptions()
{
    pelmora::MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] {};
    return options;
}

int run(const QString& seconds, int tickMs)
{
    const pelmora::ComponentCheck component = pelmora::ensureComponentRegistered(
        pelmora::componentLibraryCandidates(QCoreApplication::applicationDirPath()));
    if (!component.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(component.description));
        return 1;
    }
    DriverDialogs dialogs(seconds);
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, quietOptions());
    controller.startUp();
    internals(controller).pressPortSet();
    if (!internals(controller).port(pelmora::Meter::One).portOpen() || !internals(controller).port(pelmora::Meter::Two).portOpen()) {
        std::fprintf(stderr, "pelmora-crash-driver: the ports did not open\n");
        return 1;
    }
    const bool shown = QTest::qWaitFor(
        [&] {
            return !internals(controller).valueBox(pelmora::Meter::One).text().isEmpty() &&
                   !internals(controller).valueBox(pelmora::Meter::Two).text().isEmpty();
        },
        20000);
    if (!shown) {
        std::fprintf(stderr, "pelmora-crash-driver: no values shown\n");
        return 1;
    }
    const pelmora::RunRecord& record = internals(controller).timedRun().record();
    QObject::connect(&record, &pelmora::RunRecord::sampleAppended, [&](int index) {
        const pelmora::RunSample& sample = record.sample(index);
        std::printf("tick %d: %s,%s,%s\n", index + 1, qPrintable(sample.powerText),
                    qPrintable(sample.meter1Text), qPrintable(sample.meter2Text));
        std::fflush(stdout);
    });
    QObject::connect(&record, &pelmora::RunRecord::finished, [] { QCoreApplication::exit(0); });
    internals(controller).runTimer().setInterval(tickMs);
    internals(controller).pressMeasure();
    return QApplication::exec();
}

int start(const QString& desktop)
{
    DriverDialogs dialogs(QStringLiteral("0"));
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, quietOptions());
    internals(controller).timedRun().setSaveTarget([&] { return desktop; });
    const QStringList before = QDir(desktop).entryList(QDir::Files);
    controller.startUp();
    for (const auto& message : dialogs.messages)
        std::printf("message: %s\n", message.toString().toUtf8().constData());
    for (const QString& name : QDir(desktop).entryList(QDir::Files))
        if (!before.contains(name))
            std::printf("csv: %s\n", qPrintable(QDir(desktop).filePath(name)));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const pelmora::com::Apartment apartment;
    if (argc != 3 && argc != 4)
        return usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString argument = QString::fromLocal8Bit(argv[2]);
    bool tickOk = true;
    const int tickMs = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt(&tickOk) : 1000;
    if (!tickOk || tickMs <= 0)
        return usage();
    if (mode == QLatin1String("run"))
        return run(argument, tickMs);
    if (mode == QLatin1String("start"))
        return start(QDir(argument).absolutePath());
    return usage();
}
