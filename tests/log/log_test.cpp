// The program's log file: it never grows past its size, the messages of the program reach it,
// and the user's home folder does not.
#include "log/log_file.h"
#include "log/message_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

QString contentsOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(LogFileTest, RotatesPastItsSizeKeepingOneOlderFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist yet: the first line makes it.
    LogFile log(dir.filePath(QStringLiteral("state/pelmora.log")), 100);
    const QString line(39, QLatin1Char('a')); // 40 bytes with its line end
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(log.append(line));
    ASSERT_TRUE(log.append(QStringLiteral("last")));
    const QString current = contentsOf(log.path());
    const QString previous = contentsOf(log.previousPath());
    EXPECT_LE(current.toUtf8().size(), 100);
    EXPECT_LE(previous.toUtf8().size(), 100);
    EXPECT_TRUE(current.endsWith(QStringLiteral("last\n"))) << current.toStdString();
    EXPECT_EQ(previous, (line + QLatin1Char('\n')).repeated(2));
    // Nothing else is left beside them.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("state"))).entryList(QDir::Files).size(), 2);
}

TEST(LogFileTest, AFolderThatRefusesTheFileIsNoFailureOfTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file where the folder should be.
    QFile blocker(dir.filePath(QStringLiteral("state")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogFile log(dir.filePath(QStringLiteral("state/pelmora.log")));
    EXPECT_FALSE(log.append(QStringLiteral("nowhere")));
}

TEST(LogLineTest, HoldsTimeKindAndTextButNotTheHomeFolder)
{
    const QString home = QStringLiteral("C:/Users/Tanaka");
    const QString line = logLine(
        QtWarningMsg,
        QStringLiteral("cannot write C:\\Users\\tanaka\\Desktop\\Sample_1.csv\nsecond"), home);
    EXPECT_TRUE(line.contains(QStringLiteral(" warning cannot write ~\\Desktop\\Sample_1.csv")))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("anaka"), Qt::CaseInsensitive));
    // A message of several lines stays recognisable as one entry.
    EXPECT_TRUE(line.endsWith(QStringLiteral("\n    second")));
    // The time comes first, to the millisecond.
    EXPECT_TRUE(
        QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs).isValid())
        << line.toStdString();
}

TEST(MessageLogTest, TheProgramsMessagesReachTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = installMessageLog(dir.path());
    EXPECT_EQ(QDir::fromNativeSeparators(path), dir.filePath(QStringLiteral("pelmora.log")));
    qWarning("COM3: reopen failed (error %d)", 31);
    qInfo().noquote() << QStringLiteral("registered in") << QDir::homePath() + "/AppData";
    const QString text = contentsOf(path);
    EXPECT_TRUE(text.contains(QStringLiteral(" warning COM3: reopen failed (error 31)\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" info registered in ~/AppData\n")))
        << text.toStdString();
    qInstallMessageHandler(nullptr);
}

// A start that may be a second copy holds its messages; once it is the only copy they reach the
// file first, in order. A start that ends as a second copy writes nothing into the file.
TEST(MessageLogTest, HeldMessagesReachTheFileOnlyOnceItIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pelmora.log"));
    holdMessageLog();
    qWarning("before the claim");
    qInfo("also before");
    EXPECT_FALSE(QFile::exists(path)) << "no file while it might be another copy's";
    installMessageLog(dir.path());
    qInfo("after");
    const QString text = contentsOf(path);
    const qsizetype first = text.indexOf(QStringLiteral(" warning before the claim\n"));
    const qsizetype second = text.indexOf(QStringLiteral(" info also before\n"));
    const qsizetype third = text.indexOf(QStringLiteral(" info after\n"));
    EXPECT_TRUE(first >= 0 && first < second && second < third) << text.toStdString();
    qInstallMessageHandler(nullptr);
}

} // namespace
} // namespace pelmora
