// meter-sim as a process: it prints its meters, links them, sends decodable frames and
// removes its links when told to stop.
#include "quorvel/decode.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(MeterSimProcess, StreamsFramesUntilTerminatedAndCleansUp)
{
    // Holds the links the simulator creates and removes them when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess sim;
    // Two meters are started: meter 2 with function DmA at constant -12.34, and meter 5 with OHM
    // at 4700. Both are linked inside the temporary directory.
    sim.start(QStringLiteral(METER_SIM_PATH),
              {QStringLiteral("--port-dir"), dir.path(), QStringLiteral("--meter"),
               QStringLiteral("2"), QStringLiteral("--function"), QStringLiteral("DmA"),
               QStringLiteral("--constant"), QStringLiteral("-12.34"), QStringLiteral("--meter"),
               QStringLiteral("5"), QStringLiteral("--function"), QStringLiteral("OHM"),
               QStringLiteral("--constant"), QStringLiteral("4700")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    const QString link = dir.path() + QStringLiteral("/COM2");
    // After the first output the loop keeps waiting until the COM5 link exists, or until 500 ms
    // pass with no new output.
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    while (sim.canReadLine() || sim.waitForReadyRead(500)) {
        if (QFileInfo::exists(dir.path() + QStringLiteral("/COM5")))
            break;
    }
    // What is read here is consumed, so it is kept and joined with the output that arrives up to
    // exit.
    const QString out = QString::fromUtf8(sim.readAll());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/COM5")));

    // Read a few frames' worth and find one aligned frame: byte 1 starts with 0x1?.
    const int fd = ::open(link.toUtf8().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> line;
    // Up to 50 polls 20 ms apart, stopping once 60 bytes are gathered. Non-blocking reads that
    // return nothing are skipped. 60 bytes span more than four 14-byte frames, so an aligned frame
    // fits.
    for (int i = 0; i < 50 && line.size() < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            line.insert(line.end(), buffer, buffer + n);
    }
    ::close(fd);
    std::size_t start = 0;
    // Skips to the first byte whose high nibble is 1; the frame starting there must lie whole
    // within the bytes read.
    while (start < line.size() && (line[start] >> 4) != 1)
        ++start;
    ASSERT_GE(line.size(), start + 14);
    // The constant -12.34 appears as -1.234E+1 behind the function name.
    EXPECT_EQ(quorvel::decodeFrame({line.data() + start, 14, 0}).readingText, "DmA,-1.234E+1\r\n");

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    const QString all = out + QString::fromUtf8(sim.readAll());
    EXPECT_TRUE(all.contains(QStringLiteral("meter 2: /dev/pts/"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("linked as ") + link)) << all.toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // QDir::System also lists dangling symlinks, so even a link left pointing at a closed terminal
    // would fail this check.
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                    .isEmpty());
}

TEST(MeterSimProcess, HelpAndBadArguments)
{
    QProcess help;
    help.start(QStringLiteral(METER_SIM_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(5000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().startsWith("Usage: meter-sim"));

    QProcess bad;
    bad.start(QStringLiteral(METER_SIM_PATH), {QStringLiteral("--meter"), QStringLiteral("99")});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("--meter 99"));
}

} // namespace
