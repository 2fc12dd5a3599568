// The port button of the running program finds the meters: while it looks the window goes on
// working under the wait cursor, then Enter twice opens both meters and their values appear.
#include "acquisition/meter_finder.h"
#include "live_fixture.h"
#include "serial/port_catalogue_posix.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <csignal>

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;

using FindingMetersLive = LiveFixture;

TEST_F(FindingMetersLive, EnterTwiceOpensTheMetersFoundAndTheirValuesAppear)
{
    registerComponent();
    QProcess sim;
    sim.start(QStringLiteral(METER_SIM_PATH),
              {QStringLiteral("--port-dir"), portDir(), QStringLiteral("--meter"),
               QStringLiteral("3"), QStringLiteral("--function"), QStringLiteral("DCV"),
               QStringLiteral("--constant"), QStringLiteral("5"), QStringLiteral("--interval"),
               QStringLiteral("100"), QStringLiteral("--meter"), QStringLiteral("12"),
               QStringLiteral("--function"), QStringLiteral("DmA"), QStringLiteral("--constant"),
               QStringLiteral("250"), QStringLiteral("--interval"), QStringLiteral("100")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(waitFor(
        [&] {
            return QFileInfo::exists(portDir() + QStringLiteral("/COM3")) &&
                   QFileInfo::exists(portDir() + QStringLiteral("/COM12"));
        },
        5000));

    // The search listens shorter than the program's, still long enough to look at the window
    // while it goes on (the acquisition tests have it at the program's own).
    QTemporaryDir empty;
    auto finder = std::make_shared<ProbingMeterFinder>(
        std::make_unique<PosixPortCatalogue>(PosixPortRoots{
            empty.path().toStdString(), empty.path().toStdString(), portDir().toStdString()}),
        openListeningPort, ProbeTiming{600ms, 900ms});
    EnterPresser enter;
    MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] {};
    options.meterFinder = finder;
    controller = std::make_unique<MeasureController>(&makeCommControl, enter, options);
    controller->startUp();

    // What the window does while the meters are looked for.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    std::optional<Qt::CursorShape> cursor;
    QTimer::singleShot(200, [&] {
        if (const QCursor* c = QGuiApplication::overrideCursor())
            cursor = c->shape();
        ticker.stop();
    });

    ui().cmdPortSet->click();

    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_GE(ticks, 5) << "the event loop stood still while the meters were looked for";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(enter.shown().size(), 3U);
    EXPECT_EQ(enter.shown()[0].defaultText, QStringLiteral("3"));
    EXPECT_EQ(enter.shown()[1].defaultText, QStringLiteral("12"));
    ASSERT_TRUE(internals(*controller).port(Meter::One).portOpen());
    ASSERT_TRUE(internals(*controller).port(Meter::Two).portOpen());
    EXPECT_TRUE(waitFor([&] {
        return txtValue(1).text() == QStringLiteral("5") &&
               txtValue(2).text() == QStringLiteral("250");
    })) << txtValue(1).text().toStdString()
        << " / " << txtValue(2).text().toStdString() << " / "
        << internals(*controller).state().reading(Meter::Two).readingText.toStdString();

    controller.reset();
    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    sim.waitForFinished(5000);
}

} // namespace
} // namespace pelmora::test
