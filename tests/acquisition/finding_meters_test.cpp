// Finding the meters on real pseudo-terminals: two meters streaming (meter-sim), a port full of
// garbage, a silent one, a link to nothing and a FIFO whose open hangs, all in one port
// directory. The first search listens as long as the program's; the others listen a fraction of
// that, still many frames of meter-sim's meters, which send back to back.
#include "acquisition/line_settings.h"
#include "acquisition/meter_finder.h"
#include "acquisition/port_setup_flow.h"
#include "pty_fixture.h"
#include "scripted_dialogs.h"
#include "serial/comm_control_factory.h"
#include "serial/port_catalogue_posix.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;

// A shorter listening time and deadline than the finder's default, given to every test but the
// first; meter-sim's meters send back to back, so even this catches many frames.
constexpr ProbeTiming kQuickProbe{400ms, 700ms};

// Builds one port directory holding COM3 and COM12 from meter-sim, COM5 fed with garbage, COM6
// silent, COM9 a link to nothing and COM7 a FIFO, then takes it apart in the reverse order.
class FindingMetersTest : public PtyFixture
{
protected:
    void SetUp() override
    {
        PtyFixture::SetUp();
        ASSERT_TRUE(empty_.isValid());
        // Each --function and --constant applies to the --meter before it: meter 3 reads a
        // constant 5 on DCV, meter 12 a constant 250 on DmA.
        sim_.start(QStringLiteral(METER_SIM_PATH),
                   {QStringLiteral("--port-dir"), portDir(), QStringLiteral("--meter"),
                    QStringLiteral("3"), QStringLiteral("--function"), QStringLiteral("DCV"),
                    QStringLiteral("--constant"), QStringLiteral("5"), QStringLiteral("--meter"),
                    QStringLiteral("12"), QStringLiteral("--function"), QStringLiteral("DmA"),
                    QStringLiteral("--constant"), QStringLiteral("250")});
        ASSERT_TRUE(sim_.waitForStarted(5000));
        // A started process has not yet made its ports, so the test waits up to five seconds for
        // both entries before any catalogue reads the directory.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(portDir() + QStringLiteral("/COM3")) &&
                       QFileInfo::exists(portDir() + QStringLiteral("/COM12"));
            },
            5000));

        garbage_ = plug(5);
        // Writes 24 random bytes every 10 ms until stop_ is set; the fixed seed gives the same
        // garbage on every run.
        garbageWriter_ = std::thread([this] {
            std::mt19937 random(7);
            while (!stop_) {
                std::uint8_t bytes[24];
                for (std::uint8_t& b : bytes)
                    b = static_cast<std::uint8_t>(random());
                garbage_->write(bytes, sizeof bytes);
                std::this_thread::sleep_for(10ms);
            }
        });
        silent_ = plug(6);
        // A link whose target does not exist; the first test's expected outcomes have no entry for
        // port 9.
        ASSERT_EQ(::symlink("/nonexistent/tty", (portDir() + QStringLiteral("/COM9")).toUtf8()), 0);
        fifo_ = (portDir() + QStringLiteral("/COM7")).toStdString();
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    }

    void TearDown() override
    {
        // The flag must be set before the join, or the writer loop never ends and the join waits
        // forever.
        stop_ = true;
        if (garbageWriter_.joinable())
            garbageWriter_.join();
        // Lets the hanging open return.
        const int writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails when no reader is waiting, which is then harmless; when
        // it succeeds, closing it at once gives the blocked reader its writer and lets it return.
        if (writer >= 0)
            ::close(writer);
        ::kill(static_cast<pid_t>(sim_.processId()), SIGTERM);
        sim_.waitForFinished(5000);
        PtyFixture::TearDown();
    }

    // The ports of the test's port directory only, not the machine's.
    std::unique_ptr<PortCatalogue> catalogue() const
    {
        // The first two roots point at the empty folder, so the only ports listed are those in
        // portDir().
        return std::make_unique<PosixPortCatalogue>(PosixPortRoots{
            empty_.path().toStdString(), empty_.path().toStdString(), portDir().toStdString()});
    }

    // The program's own opener refuses a FIFO at once; this one opens it as a driver that
    // hangs would: for reading, waiting for a writer that never comes.
    static PortOpener hangingOnFifos()
    {
        return
            [](const CataloguedPort& port, std::string* error) -> std::unique_ptr<ListeningPort> {
                struct stat info
                {
                };
                if (::stat(port.device.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
                    // This blocks until TearDown opens the write end, long after the finder has
                    // given up on the port.
                    const int fd = ::open(port.device.c_str(), O_RDONLY);
                    if (fd >= 0)
                        ::close(fd);
                    *error = "a FIFO";
                    // A port that is a FIFO never yields a listening port; every other port goes
                    // to the program's opener.
                    return nullptr;
                }
                return openListeningPort(port, error);
            };
    }

    // An empty folder, used as the roots that should list no ports.
    QTemporaryDir empty_;
    QProcess sim_;
    std::unique_ptr<metersim::VirtualPort> garbage_;
    std::unique_ptr<metersim::VirtualPort> silent_;
    std::thread garbageWriter_;
    std::atomic<bool> stop_{false};
    std::string fifo_;
};

// At the program's own listening time and deadline.
TEST_F(FindingMetersTest, FindsExactlyTheTwoMetersWithoutWaitingForTheHangingPort)
{
    ProbingMeterFinder finder(catalogue(), hangingOnFifos());
    const auto started = std::chrono::steady_clock::now();
    const std::vector<PortFinding> findings = finder.find({});
    const auto took = std::chrono::steady_clock::now() - started;

    // Keyed by port number, the check does not depend on the order of the findings.
    std::map<int, ProbeOutcome> outcomes;
    for (const PortFinding& f : findings)
        outcomes[f.port.number] = f.outcome;
    // COM5's garbage and COM6's silence both count as NoMeter; COM7 is NotOpened because its open
    // is still hanging when the deadline passes.
    EXPECT_EQ(outcomes, (std::map<int, ProbeOutcome>{{3, ProbeOutcome::Meter},
                                                     {5, ProbeOutcome::NoMeter},
                                                     {6, ProbeOutcome::NoMeter},
                                                     {7, ProbeOutcome::NotOpened},
                                                     {12, ProbeOutcome::Meter}}));
    const std::vector<PortFinding> meters = metersAmong(findings);
    ASSERT_EQ(meters.size(), 2U);
    // Relies on metersAmong keeping the findings in port order: 3 before 12.
    EXPECT_EQ(meters[0].function, "DCV");
    EXPECT_EQ(meters[1].function, "DmA");
    // The hanging open never returns by itself: the answer came without it.
    EXPECT_LT(took, 5s);
    std::cout << "probe answered in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

TEST_F(FindingMetersTest, TheProgramsOpenerLeavesTheFifoAlone)
{
    ProbingMeterFinder finder(catalogue(), openListeningPort, kQuickProbe);
    for (const PortFinding& f : finder.find({}))
        if (f.port.number == 7) {
            // The program's own opener refuses the FIFO before it opens it, so this is a plain
            // open failure rather than a hang.
            EXPECT_EQ(f.outcome, ProbeOutcome::OpenFailed);
            EXPECT_EQ(f.detail, "not a character device");
        }
}

TEST_F(FindingMetersTest, EnterTwiceOpensBothMetersPorts)
{
    ProbingMeterFinder finder(catalogue(), hangingOnFifos(), kQuickProbe);
    const std::unique_ptr<CommControl> meter1 = makeCommControl();
    const std::unique_ptr<CommControl> meter2 = makeCommControl();
    configureLineSettings(*meter1);
    configureLineSettings(*meter2);
    // Pressing Enter takes each box's default text as the answer.
    EnterPresser dialogs;

    PortSetupFlow(*meter1, *meter2, dialogs, &finder).run();

    const std::vector<ShownBox>& shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 3U);
    const QString prompt = QStringLiteral("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)\n"
                                          "メーターが見つかったポート: COM3, COM12");
    EXPECT_EQ(shown[0].text, prompt);
    // The first box offers the first meter found, and the second box the other one.
    EXPECT_EQ(shown[0].defaultText, QStringLiteral("3"));
    EXPECT_EQ(shown[1].text, prompt);
    EXPECT_EQ(shown[1].defaultText, QStringLiteral("12"));
    EXPECT_EQ(shown[2].text, QStringLiteral("2つの通信ポートが開きました。テスターを操作して電圧、"
                                            "電流に設定してください。"));
    ASSERT_TRUE(meter1->portOpen());
    ASSERT_TRUE(meter2->portOpen());
    EXPECT_EQ(meter1->commPort(), 3);
    EXPECT_EQ(meter2->commPort(), 12);

    // The meters' frames reach the controls.
    QByteArray got1, got2;
    QObject::connect(meter1.get(), &CommControl::comm, [&] { got1 += meter1->input(); });
    QObject::connect(meter2.get(), &CommControl::comm, [&] { got2 += meter2->input(); });
    // 14 bytes make one frame, the same count as the InputLen and RThreshold that
    // configureLineSettings sets.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got1.size() >= 14 && got2.size() >= 14; }, 3000));
}

TEST_F(FindingMetersTest, APortNumber17OpensWhenItExists)
{
    // COM17 exists even though it lies outside the 1 to 15 range that the prompts name.
    auto seventeen = plug(17);
    ProbingMeterFinder finder(catalogue(), hangingOnFifos(), kQuickProbe);
    const std::unique_ptr<CommControl> meter1 = makeCommControl();
    const std::unique_ptr<CommControl> meter2 = makeCommControl();
    configureLineSettings(*meter1);
    configureLineSettings(*meter2);

    ScriptedDialogs dialogs;
    // No port 18 exists, so meter 2 stays closed, and the third box shown is the prompt that names
    // only the range.
    dialogs.answerInputs({QStringLiteral("17"), QStringLiteral("18")});
    PortSetupFlow(*meter1, *meter2, dialogs, &finder).run();
    EXPECT_TRUE(meter1->portOpen());
    EXPECT_EQ(meter1->commPort(), 17);
    EXPECT_FALSE(meter2->portOpen());
    ASSERT_EQ(dialogs.shown().size(), 3U);
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("1～15のﾎﾟｰﾄ番号を入力してください。"));
}

} // namespace
} // namespace pelmora::test
