#include "measurement/recovery_file.h"
#include "platform/state_folder.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

const QDateTime kStart(QDate(2026, 12, 13), QTime(22, 30, 5, 250));

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class Recovery : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString path;
    RecoveryHeader header{kStart, "20", "電　力 [W]", "電　圧 [V]", "電　流 [A]"};

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("state/unfinished-run.txt");
    }

    // A record of n ticks: power 1.5 * i, meter 1 "12.i", meter 2 "0.i".
    void record(RecoveryFile& file, int ticks)
    {
        ASSERT_TRUE(file.begin(header)) << file.error().toStdString();
        for (int i = 1; i <= ticks; ++i)
            ASSERT_TRUE(file.append(i, QString::number(1.5 * i), QStringLiteral("12.%1").arg(i),
                                    QStringLiteral("0.%1").arg(i)));
    }

    QStringList others() const
    {
        QStringList names = QDir(folder.filePath("state")).entryList(QDir::Files);
        names.removeAll("unfinished-run.txt");
        return names;
    }
};

TEST_F(Recovery, WhatIsWrittenIsReadBackAsLeftByAKilledProgram)
{
    {
        RecoveryFile file(path);
        record(file, 3);
        // Read while the writer still holds it open, as after a kill: nothing may wait in a
        // buffer of the program.
        const RecoveryCheck check = checkRecoveryFile(path);
        ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
        EXPECT_EQ(check.run.header.start, kStart);
        EXPECT_EQ(check.run.header.measureTime, "20");
        EXPECT_EQ(check.run.header.powerHeader, "電　力 [W]");
        EXPECT_EQ(check.run.header.data1Header, "電　圧 [V]");
        EXPECT_EQ(check.run.header.data2Header, "電　流 [A]");
        EXPECT_EQ(check.run.power, QStringList({"1.5", "3", "4.5"}));
        EXPECT_EQ(check.run.data1, QStringList({"12.1", "12.2", "12.3"}));
        EXPECT_EQ(check.run.data2, QStringList({"0.1", "0.2", "0.3"}));
    }
    // The data lines are the CSV file's own.
    EXPECT_TRUE(readAll(path).endsWith("\ndata\n1,1.5,12.1,0.1\n2,3,12.2,0.2\n3,4.5,12.3,0.3\n"));
}

TEST_F(Recovery, HeaderValuesSurviveWhatever)
{
    header.measureTime = "1,000\r\nx=y%";
    header.data1Header = "No Data";
    RecoveryFile file(path);
    record(file, 0);
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found);
    EXPECT_EQ(check.run.header.measureTime, "1,000\r\nx=y%");
    EXPECT_EQ(check.run.header.data1Header, "No Data");
    EXPECT_EQ(check.run.seconds(), 0);
}

TEST_F(Recovery, LineCutShortByTheEndIsLeftOut)
{
    {
        RecoveryFile file(path);
        record(file, 2);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("3,4.");
    file.close();

    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
    EXPECT_EQ(check.run.seconds(), 2);
    EXPECT_TRUE(QFile::exists(path)) << "a sound record stays until the user has answered";
}

TEST_F(Recovery, NewRunReplacesTheRecordAndDiscardRemovesIt)
{
    RecoveryFile file(path);
    record(file, 5);
    record(file, 1);
    EXPECT_EQ(checkRecoveryFile(path).run.seconds(), 1);
    file.discard();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(file.append(2, "1", "1", "1")) << "nothing is written after the discard";
    EXPECT_EQ(checkRecoveryFile(path).status, RecoveryCheck::Status::None);
}

TEST_F(Recovery, DamagedRecordIsReportedAndPutAside)
{
    const QByteArray head = "Pelmora unfinished run 1\nstart=2026-12-13T22:30:05.250\ntime=20\n"
                            "power=P\ndata1=A\ndata2=B\ndata\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"another kind of file", "時　間 [s],電　力 [W]\r\n1,2,3,4\r\n"},
        {"header without its end", head.left(head.size() - 5)},
        {"no start time", QByteArray(head).replace("start=2026-12-13T22:30:05.250\n", "")},
        {"a tick missing", head + "1,1,1,1\n3,1,1,1\n"},
        {"a field missing", head + "1,1,1\n2,1,1,1\n"},
        {"a value that is no number", head + "1,1,abc,1\n2,1,1,1\n"},
        {"bytes of no text", head + QByteArray("1,\xff\xfe\x00,1,1\n", 10)},
        {"a header that is no UTF-8", QByteArray(head).replace("power=P", "power=%FF%FE")},
        {"more ticks than a run has", head +
                                          [] {
                                              QByteArray lines;
                                              for (int i = 1; i <= 32768; ++i)
                                                  lines += QByteArray::number(i) + ",1,1,1\n";
                                              return lines;
                                          }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder.path()).mkpath("state");
        for (const QString& name : others())
            QFile::remove(folder.filePath("state/" + name));
        writeAll(path, c.bytes);

        const RecoveryCheck check = checkRecoveryFile(path);
        EXPECT_EQ(check.status, RecoveryCheck::Status::Damaged);
        EXPECT_FALSE(check.error.isEmpty());
        EXPECT_FALSE(QFile::exists(path)) << "the next start must not find it again";
        ASSERT_EQ(others().size(), 1);
        EXPECT_EQ(check.asidePath, folder.filePath("state/" + others().front()));
        EXPECT_EQ(readAll(check.asidePath), c.bytes) << "put aside as it was";
    }
}

TEST_F(Recovery, CsvOfARecordSaysHowManySecondsWereRecorded)
{
    RecoveryFile file(path);
    ASSERT_TRUE(file.begin(header));
    file.append(1, "15", "12.5", "1.2");
    file.append(2, "16.12", "12.4", "1.3");
    file.append(3, "-1", "0", "0");
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found);

    const QDateTime saved(QDate(2026, 12, 14), QTime(8, 1, 2));
    const QStringList expected = {
        "測定日: 2026/12/14", "測定時間: 3秒",
        "平均電力値: 10.04W", "最大瞬間電力値: 16.12W",
        "積算電力値: 30.12J", "時　間 [s],電　力 [W],電　圧 [V],電　流 [A]",
        "1,15,12.5,1.2",      "2,16.12,12.4,1.3",
        "3,-1,0,0",
    };
    EXPECT_EQ(recoveredCsvLines(saved.date(), check.run), expected);

    const CsvFileResult written = saveRecoveredCsv(folder.path(), saved, check.run);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    EXPECT_EQ(written.path, folder.filePath("Sample_20261214812.csv"));
    QStringDecoder shiftJis("Shift_JIS");
    EXPECT_EQ(QString(shiftJis(readAll(written.path))), expected.join("\r\n") + "\r\n");
}

TEST_F(Recovery, LongestRunStaysSmall)
{
    RecoveryFile file(path);
    ASSERT_TRUE(file.begin(header));
    // The widest texts the meters' four digits give: a signed exponent form on both meters
    // and seven digits of power.
    for (int i = 1; i <= 32767; ++i)
        ASSERT_TRUE(file.append(i, "-1.234568E-05", "-1.234E-07", "-9.999E-06"));
    EXPECT_LT(QFileInfo(path).size(), 2 * 1024 * 1024);
    EXPECT_EQ(checkRecoveryFile(path).run.seconds(), 32767);
}

TEST_F(Recovery, UnwritablePlaceIsReportedNotFatal)
{
    writeAll(folder.filePath("blocker"), "a file where the folder should be");
    RecoveryFile file(folder.filePath("blocker/unfinished-run.txt"));
    EXPECT_FALSE(file.begin(header));
    EXPECT_FALSE(file.error().isEmpty());
    EXPECT_FALSE(file.append(1, "1", "1", "1"));
    RecoveryFile nowhere{QString()};
    EXPECT_FALSE(nowhere.begin(header));
}

TEST(StateFolder, FollowsTheBaseDirectoryRules)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(stateFolder(), "/srv/state/pelmora");
    // Relative and empty values are ignored.
    for (const char* ignored : {"relative/state", ""}) {
        qputenv("XDG_STATE_HOME", ignored);
        EXPECT_EQ(stateFolder(), QDir::homePath() + "/.local/state/pelmora");
    }
    qputenv("XDG_STATE_HOME", saved);
    EXPECT_EQ(QFileInfo(RecoveryFile::defaultPath()).fileName(), "unfinished-run.txt");
}

} // namespace
} // namespace pelmora
