// The real program headless on the meters of COM1 and COM2 with the class page shared on the
// loopback, driven line by line from standard input, for the tests that watch the page in a
// browser (Linux) or from outside Wine (the Windows build). It opens the ports as a user would
// (answering 1 and 2), then prints
//   ready <address of the page>
// and answers each command with one line:
//   values            values <JSON: the main window's texts: name1 value1 unit1 name2 value2
//                     unit2 power energy>
//   measure SECONDS   measuring              (the measure button, answered with SECONDS)
//   wait-finished     finished <JSON: the result window's four texts>
//   save              saved <path>           (the result window's save, into SAVE_DIR)
//   runs              runs <ids of the kept runs, newest first, comma-separated>
//   share off|on      share off | share on <address>
//   frames            frames <readings shown on meter 1> <on meter 2> (grows with every frame
//                     read)
//   window-shot PNG   shot <path>            (the window 「クラスに表示」 as a picture)
//   quit
//   pelmora-class-page-driver SAVE_DIR
#include "acquisition/component_registration.h"
#include "class_page/class_page_sharing.h"
#include "com/client.h"
#include "input_lines.h"
#include "main_window/measure_controller.h"
#include "serial/comm_control_factory.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>

namespace {

// The port prompts get 1 then 2, the run-time prompt the time last asked for; message boxes
// are printed and take their default.
class Answers : public pelmora::Dialogs
{
public:
    QString inputBox(const QString& prompt, const QString&, const QString&) override
    {
        if (prompt.contains(QStringLiteral("測定時間")))
            return runSeconds;
        nextPort_ = nextPort_ == 1 ? 2 : 1;
        return QString::number(nextPort_);
    }
    pelmora::MessageResult messageBox(const QString& text, const QString&, pelmora::MessageIcon,
                                      pelmora::MessageButtons,
                                      pelmora::MessageResult defaultButton) override
    {
        std::printf("message %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return defaultButton;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }

    QString runSeconds = QStringLiteral("5");

private:
    int nextPort_ = 2;
};

// Every reading shown on each meter, whether or not its text changed.
class ReadingsCount : public pelmora::LiveDisplay
{
public:
    void showValue(pelmora::Meter meter, const QString&) override { ++shown[pelmora::indexOf(meter)]; }
    void showCaptions(pelmora::Meter, const pelmora::FunctionCaptions&) override {}
    void showDroppedFrames(pelmora::Meter, long, const QString&) override {}
    void showSilence(pelmora::Meter, int) override {}
    void showHeard(pelmora::Meter) override {}
    void showPower(const QString&) override {}
    void showEnergy(const QString&, double) override {}

    long shown[2] = {0, 0};
};

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const pelmora::com::Apartment apartment;
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelmora-class-page-driver SAVE_DIR\n");
        return 2;
    }
    const QString saveDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    const pelmora::ComponentCheck component = pelmora::ensureComponentRegistered(
        pelmora::componentLibraryCandidates(QCoreApplication::applicationDirPath()));
    if (!component.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(component.description));
        return 1;
    }

    Answers dialogs;
    pelmora::MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] { QCoreApplication::exit(0); };
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, options);
    controller.startUp();
    auto internals = pelmora::internals(controller);
    internals.timedRun().setSaveTarget([&] { return saveDir; });
    auto* sharing = dynamic_cast<pelmora::ClassPageSharing*>(internals.classSharing());
    if (sharing == nullptr) {
        std::fprintf(stderr, "this build has no class page\n");
        return 1;
    }
    sharing->setNetworks([] {
        return std::vector<pelmora::NetworkChoice>{
            {QStringLiteral("lo"), QStringLiteral("loopback"), QHostAddress(QHostAddress::LocalHost)}};
    });

    ReadingsCount readings;
    internals.live().displays().attach(readings);

    internals.pressPortSet();
    if (!internals.port(pelmora::Meter::One).portOpen() || !internals.port(pelmora::Meter::Two).portOpen()) {
        std::fprintf(stderr, "the ports did not open\n");
        return 1;
    }
    sharing->open();
    if (!sharing->isSharing()) {
        std::fprintf(stderr, "sharing did not start\n");
        return 1;
    }
    say(QStringLiteral("ready ") + sharing->address());

    auto values = [&] {
        QJsonObject texts;
        for (const pelmora::Meter meter : pelmora::kBothMeters) {
            const pelmora::MeterReadout readout = controller.window().readout(meter);
            const QString n = QString::number(pelmora::numberOf(meter));
            texts.insert(QStringLiteral("name") + n, readout.name.text());
            texts.insert(QStringLiteral("value") + n, readout.value.text());
            texts.insert(QStringLiteral("unit") + n, readout.unit.text());
        }
        texts.insert(QStringLiteral("power"), controller.window().powerBox().text());
        texts.insert(QStringLiteral("energy"), controller.window().energyBox().text());
        return compact(texts);
    };

    // One command at a time, in the order they came, even when one waits in an event loop of
    // its own (wait-finished) while the next line arrives.
    std::deque<QString> commands;
    bool handling = false;
    pelmora::InputLines input;
    QObject::connect(&input, &pelmora::InputLines::ended, [] { QCoreApplication::exit(0); });
    QObject::connect(&input, &pelmora::InputLines::lineRead, [&](const QString& received) {
        commands.push_back(received.trimmed());
        if (handling)
            return;
        handling = true;
        while (!commands.empty()) {
            const QString line = commands.front();
            commands.pop_front();
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString argument = line.section(QLatin1Char(' '), 1);
            if (command == QLatin1String("values")) {
                say(QStringLiteral("values ") + values());
            } else if (command == QLatin1String("measure")) {
                dialogs.runSeconds = argument;
                // The measure button's prompt is modal: press it once this line is answered.
                say(QStringLiteral("measuring"));
                QTimer::singleShot(0, &controller, [&] { internals.pressMeasure(); });
            } else if (command == QLatin1String("wait-finished")) {
                const bool finished = QTest::qWaitFor([&] { return internals.record().isFinished(); }, 600000);
                const pelmora::ResultTexts results = internals.record().results();
                say(finished ? QStringLiteral("finished ") +
                                   compact({{QStringLiteral("time"), results.time},
                                            {QStringLiteral("average"), results.average},
                                            {QStringLiteral("powerMax"), results.powerMax},
                                            {QStringLiteral("energy"), results.energy}})
                             : QStringLiteral("not-finished"));
            } else if (command == QLatin1String("save")) {
                pelmora::ResultWindow* result = internals.timedRun().resultWindow().existing();
                const QStringList before = QDir(saveDir).entryList({QStringLiteral("*.csv")}, QDir::Files);
                if (result != nullptr)
                    result->saveButton().click();
                QString saved;
                for (const QString& name : QDir(saveDir).entryList({QStringLiteral("*.csv")}, QDir::Files))
                    if (!before.contains(name))
                        saved = QDir(saveDir).filePath(name);
                say(saved.isEmpty() ? QStringLiteral("not-saved") : QStringLiteral("saved ") + saved);
            } else if (command == QLatin1String("runs")) {
                QStringList ids;
                if (pelmora::RunLibrary* library = internals.runLibrary())
                    for (const pelmora::KeptRunSummary& run : library->list())
                        ids << QString::number(run.id);
                say(QStringLiteral("runs ") + ids.join(QLatin1Char(',')));
            } else if (command == QLatin1String("share")) {
                if (argument == QLatin1String("off")) {
                    sharing->stop();
                    say(QStringLiteral("share off"));
                } else {
                    sharing->start();
                    say(QStringLiteral("share on ") + sharing->address());
                }
            } else if (command == QLatin1String("window-shot")) {
                const bool saved = sharing->window().use().grab().save(argument);
                say(saved ? QStringLiteral("shot ") + argument : QStringLiteral("not-shot"));
            } else if (command == QLatin1String("frames")) {
                say(QStringLiteral("frames %1 %2").arg(readings.shown[0]).arg(readings.shown[1]));
            } else if (command == QLatin1String("quit")) {
                QCoreApplication::exit(0);
            } else {
                say(QStringLiteral("unknown ") + command);
            }
        }
        handling = false;
    });
    input.start();
    return QApplication::exec();
}
