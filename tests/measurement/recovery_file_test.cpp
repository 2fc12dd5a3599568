/*
 * Checks the on-disk copy of an unfinished run. A RunKeeper is attached to a live RunRecord and a
 * path, and the record's start, captions, axis maxima and ticks reach the file while the run goes
 * on. checkRecoveryFile then reads that file back into a finished run, the way the next start
 * would after a kill. Recovered runs are compared with the live one by shown texts, captions,
 * axes, results and the bytes saveResultCsv writes. Damaged records must be moved aside unchanged,
 * and records that cannot be removed are marked finished instead. The fixture gives each test a
 * temporary folder whose state subfolder holds the record.
 */
#include "measurement/recovery_file.h"
#include "measurement/result_csv.h"
#include "measurement/run_keeper.h"
#include "text/number_text.h"
#include "platform/state_folder.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// The start time carries milliseconds, so the recovered run compares equal only if the start= line
// keeps them.
const QDateTime kStart(QDate(2026, 12, 13), QTime(22, 30, 5, 250));
// Captions with non-ASCII names, so the recorded text must come back as more than ASCII.
const RunCaptions kVoltageCurrent{MeterCaptions{"電　圧", "電　圧 [V]"},
                                  MeterCaptions{"電　流", "電　流 [A]"}};

// Gives an empty array when the file cannot be opened, so a missing file and an empty one read
// alike.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT in a void helper ends only this helper on failure, not the calling test.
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

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The state subfolder is not made here. Tests that write the record by hand create it
        // first, while tests that go through RunKeeper find the file written there without doing
        // so.
        path = folder.filePath("state/unfinished-run.txt");
    }

    // A run of the given time as the program starts it, kept on disk by its keeper.
    static void start(RunRecord& record, const QString& time = "20")
    {
        // Clearing first means a second start drops the earlier ticks. The measuring time is
        // strictNumber's reading of the entered text, or 0 when it gives none. The captions are
        // set after the start.
        record.clear();
        record.start(time, strictNumber(time.toStdString()).value_or(0), kStart);
        record.setCaptions(kVoltageCurrent);
    }

    // n ticks: power 1.5 * i, meter 1 12.i, meter 2 0.i.
    static void ticks(RunRecord& record, int n)
    {
        // Tick i gives meter 1 12 + i/10, meter 2 i/10 and power 1.5 i in float. For i = 2 that is
        // 12.2, 0.2 and 3, shown as "3,12.2,0.2".
        for (int i = 1; i <= n; ++i)
            record.append({12 + i / 10.0, i / 10.0, 1.5f * static_cast<float>(i)});
    }

    // Joins each sample's shown texts as power, meter 1, meter 2, the order the data lines use
    // after the tick number.
    static QStringList texts(const RunRecord& record)
    {
        QStringList lines;
        for (const RunSample& s : record.samples())
            lines << s.powerText + "," + s.meter1Text + "," + s.meter2Text;
        return lines;
    }

    // Files in the state folder other than the record itself, which is where a damaged record is
    // put aside.
    QStringList others() const
    {
        QStringList names = QDir(folder.filePath("state")).entryList(QDir::Files);
        names.removeAll("unfinished-run.txt");
        return names;
    }
};

TEST_F(Recovery, WhatIsWrittenIsReadBackAsLeftByAKilledProgram)
{
    RunRecord live;
    RunKeeper keeper(live, path);
    start(live);
    // A Y maximum changed before any tick must reach the file, so the recovered axes can match the
    // live ones graph by graph.
    live.setYMaximum(GraphId::PowerOverTime, 50, "50");
    ticks(live, 3);

    // Read while the writer still holds it open, as after a kill: nothing may wait in a
    // buffer of the program.
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
    const RunRecord& run = *check.run;
    EXPECT_EQ(run.startedAt(), kStart);
    EXPECT_EQ(run.enteredTime(), "20");
    EXPECT_EQ(run.captions(), kVoltageCurrent);
    for (const GraphId graph : kAllGraphs) {
        EXPECT_EQ(run.axes(graph).x, live.axes(graph).x);
        EXPECT_EQ(run.axes(graph).yText, live.axes(graph).yText);
    }
    EXPECT_EQ(texts(run), QStringList({"1.5,12.1,0.1", "3,12.2,0.2", "4.5,12.3,0.3"}));
    EXPECT_TRUE(run.isFinished()) << "replayed as a run that ended at its last tick";
    // The data lines begin as the CSV file's own.
    EXPECT_TRUE(readAll(path).contains("\n1,1.5,12.1,0.1,"));
}

// A meter silent at a tick has no value there: the copy on disk, the recovered run and its
// file keep the place empty, in both versions of the record.
TEST_F(Recovery, ATickWithoutAMetersValueComesBackWithoutIt)
{
    RunRecord live;
    RunKeeper keeper(live, path);
    start(live);
    live.append({12.5, 0.25, 3.125f});
    live.append({12.5, std::nullopt, 0});
    live.append({std::nullopt, std::nullopt, 0});
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
    // The missing values come back as empty text fields. The power the caller set to 0 stays "0".
    EXPECT_EQ(texts(*check.run), QStringList({"3.125,12.5,0.25", "0,12.5,", "0,,"}));
    EXPECT_FALSE(check.run->sample(1).values.meter2.has_value());
    // mid(6) skips the five summary lines and the heading line, leaving only the data lines.
    EXPECT_EQ(resultCsvLines(QDate(2026, 12, 14), *check.run).mid(6),
              QStringList({"1,3.125,12.5,0.25", "2,0,12.5,", "3,0,,"}));

    // A record written by hand in format 1, which holds texts only. Its empty meter fields must
    // also read back as missing.
    QDir(folder.path()).mkpath("state");
    writeAll(path, "Pelmora unfinished run 1\nstart=2026-12-13T22:30:05.250\ntime=20\ndata\n"
                   "1,0,12.5,\n2,0,,\n");
    const RecoveryCheck old = checkRecoveryFile(path);
    ASSERT_EQ(old.status, RecoveryCheck::Status::Found) << old.error.toStdString();
    EXPECT_EQ(texts(*old.run), QStringList({"0,12.5,", "0,,"}));

    // An empty power, or a value without its text, is damage.
    for (const QByteArray& tick : {QByteArray("1,,12.5,1"), QByteArray("1,0,,1,0,12.5,1")}) {
        writeAll(path, "Pelmora unfinished run 1\nstart=2026-12-13T22:30:05.250\ntime=20\ndata\n" +
                           tick + "\n");
        EXPECT_EQ(checkRecoveryFile(path).status, RecoveryCheck::Status::Damaged) << tick.data();
    }
}

TEST_F(Recovery, TextsSurviveWhateverTheyHold)
{
    RunRecord live;
    RunKeeper keeper(live, path);
    // The entered time holds a comma, the field separator. The first captions hold a comma, CR LF,
    // '=' and '%', the characters the format uses for fields, line ends, keys and escapes. The
    // second captions are empty. All of them must round-trip unchanged.
    start(live, "1,000");
    const RunCaptions odd{MeterCaptions{"a,b\r\nc=d%", "[x] 電　圧"}, MeterCaptions{}};
    live.setCaptions(odd);
    ticks(live, 1);
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
    EXPECT_EQ(check.run->enteredTime(), "1,000");
    EXPECT_EQ(check.run->measuringTime(), 1000);
    EXPECT_EQ(check.run->captions(), odd);
}

TEST_F(Recovery, ChangesDuringTheRunAreReplayedInOrder)
{
    RunRecord live;
    RunKeeper keeper(live, path);
    start(live);
    ticks(live, 1);
    RunCaptions switched = kVoltageCurrent;
    // The captions and a Y maximum change between the two ticks. The recovered run must end on the
    // latest of both and still hold both ticks.
    switched[1] = {"電　流", "電　流 [mA]"};
    live.setCaptions(switched);
    live.setYMaximum(GraphId::Meter2OverTime, 250, "250");
    ticks(live, 1);
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
    EXPECT_EQ(check.run->captions(), switched);
    EXPECT_EQ(check.run->axes(GraphId::Meter2OverTime).yText, "250");
    EXPECT_EQ(check.run->tickCount(), 2);
}

TEST_F(Recovery, LineCutShortByTheEndIsLeftOut)
{
    {
        // The keeper and record end with this block, so the file is closed before the partial line
        // is appended.
        RunRecord live;
        RunKeeper keeper(live, path);
        start(live);
        ticks(live, 2);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A third line with no line end, as a write cut off mid-line would leave it.
    file.write("3,4.");
    file.close();

    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();
    // The cut line is dropped and the two whole ticks remain, with the record still found as a
    // run.
    EXPECT_EQ(check.run->tickCount(), 2);
    EXPECT_TRUE(QFile::exists(path)) << "a sound record stays until the user has answered";
}

TEST_F(Recovery, NewRunReplacesTheRecordAndDiscardRemovesIt)
{
    RunRecord live;
    RunKeeper keeper(live, path);
    start(live);
    ticks(live, 5);
    // Starting again rewrites the record, so only the single tick after this start is read back.
    start(live);
    ticks(live, 1);
    EXPECT_EQ(checkRecoveryFile(path).run->tickCount(), 1);
    keeper.resultsShown();
    EXPECT_FALSE(QFile::exists(path));
    RecoveryFile file(path);
    // A RecoveryFile never begun refuses to append and makes no file, so the check then finds
    // nothing.
    EXPECT_FALSE(file.appendSample(2, live.sample(0))) << "nothing is written unless begun";
    EXPECT_EQ(checkRecoveryFile(path).status, RecoveryCheck::Status::None);
}

// Saved from the recovery file, a run gives the bytes it would have given had it ended at its
// last tick: the results come from the exact values by the record's own arithmetic, not from
// the shown texts (three ticks of 1/3 W are 1 J, not 0.9999999 J).
TEST_F(Recovery, RecoveredRunSavesTheBytesOfTheLiveRun)
{
    const QDateTime saved(QDate(2026, 12, 14), QTime(8, 1, 2));
    const struct
    {
        const char* what;
        QString time;
        std::vector<RunInput> inputs;
        // Set when the run gets fewer ticks than its entered time. Two ticks of a five-second run
        // leave timeIsUp false.
        bool killedBeforeTheEnd;
    } cases[] = {
        {"a third of a watt", "3", {{1, 1.0 / 3, 1.0f / 3}, {1, 1.0 / 3, 1.0f / 3}, {1, 1.0 / 3, 1.0f / 3}}, false},
        {"cut short after two of five ticks", "5", {{0.1, 0.7, 0.07f}, {0.2, 0.3, 0.06f}}, true},
        {"the widest texts",
         "2",
         {{-1.23456789012345e-07, 9.87654321098765e+14, -1.2345678e-05f},
          {123456789012345.0, -0.000123456789012345, 3.4028234e+38f}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both saves use the same save time and so the same file name, so each needs its own
        // folder.
        QTemporaryDir liveFolder;
        QTemporaryDir recoveredFolder;
        RunRecord live;
        RunKeeper keeper(live, path);
        start(live, c.time);
        for (const RunInput& input : c.inputs)
            live.append(input);
        const RecoveryCheck check = checkRecoveryFile(path);
        ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();

        // The live run ends here: by its time, or as if it had been stopped at this tick.
        EXPECT_EQ(live.timeIsUp(), !c.killedBeforeTheEnd);
        // The recovered run is already finished, so the live run is finished here too before the
        // two saves are compared.
        live.finish();
        const CsvFileResult fromLive = saveResultCsv(liveFolder.path(), saved, live);
        const CsvFileResult fromFile = saveResultCsv(recoveredFolder.path(), saved, *check.run);
        ASSERT_TRUE(fromLive.ok() && fromFile.ok());
        EXPECT_EQ(readAll(fromFile.path), readAll(fromLive.path));
        EXPECT_FALSE(readAll(fromLive.path).isEmpty());
    }
    // The case the fault was seen in, spelled out.
    RunRecord thirds;
    RunKeeper keeper(thirds, path);
    start(thirds, "3");
    for (int i = 0; i < 3; ++i)
        thirds.append({1, 1.0 / 3, 1.0f / 3});
    // Three ticks of a third of a watt, added from the exact values, must show an energy of
    // exactly "1".
    EXPECT_EQ(checkRecoveryFile(path).run->results().energy, "1");
}

TEST_F(Recovery, DamagedRecordIsReportedAndPutAside)
{
    // head is a format 1 header with power and meter captions. Each case below damages it or what
    // follows it.
    const QByteArray head = "Pelmora unfinished run 1\nstart=2026-12-13T22:30:05.250\ntime=20\n"
                            "power=P\ndata1=A\ndata2=B\ndata\n";
    // Format 2 data lines hold the tick, the three texts and then the three values. In
    // "1,2,3,4,2,3,5" the last value 5 disagrees with its text 4. The case of bytes of no text
    // passes a length of 10 so that its zero byte is kept.
    const QByteArray exactHead = "Pelmora unfinished run 2\nstart=2026-12-13T22:30:05.250\n"
                                 "time=20\ndata\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"another kind of file", "時　間 [s],電　力 [W]\r\n1,2,3,4\r\n"},
        {"header without its end", head.left(head.size() - 5)},
        {"no start time", QByteArray(head).replace("start=2026-12-13T22:30:05.250\n", "")},
        {"a time that is no number", QByteArray(head).replace("time=20", "time=abc")},
        {"a tick missing", head + "1,1,1,1\n3,1,1,1\n"},
        {"a field missing", head + "1,1,1\n2,1,1,1\n"},
        {"a value that is no number", head + "1,1,abc,1\n2,1,1,1\n"},
        {"bytes of no text", head + QByteArray("1,\xff\xfe\x00,1,1\n", 10)},
        {"a header that is no UTF-8", QByteArray(head).replace("data1=A", "data1=%FF%FE")},
        {"more ticks than a run has", head +
                                          [] {
                                              // Builds numbered ticks up to 32768, more than a run
                                              // may have.
                                              QByteArray lines;
                                              for (int i = 1; i <= 32768; ++i)
                                                  lines += QByteArray::number(i) + ",1,1,1\n";
                                              return lines;
                                          }()},
        {"a text that is not its value's", exactHead + "1,2,3,4,2,3,5\n"},
        {"a value that is not exact", exactHead + "1,2,3,4,2,3,x\n"},
        {"captions with a field missing", exactHead + "captions=a,b,c\n"},
        {"axes of a fifth graph", exactHead + "axes=4,1,1,1,1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the state folder present and cleared of earlier put-aside files,
        // so exactly one file, this case's copy, may appear.
        QDir(folder.path()).mkpath("state");
        for (const QString& name : others())
            QFile::remove(folder.filePath("state/" + name));
        writeAll(path, c.bytes);

        const RecoveryCheck check = checkRecoveryFile(path);
        EXPECT_EQ(check.status, RecoveryCheck::Status::Damaged);
        EXPECT_FALSE(check.error.isEmpty());
        // The damaged record must be moved off its path, or each later start would report it
        // again.
        EXPECT_FALSE(QFile::exists(path)) << "the next start must not find it again";
        ASSERT_EQ(others().size(), 1);
        EXPECT_EQ(check.asidePath, folder.filePath("state/" + others().front()));
        EXPECT_EQ(readAll(check.asidePath), c.bytes) << "put aside as it was";
    }
}

// A record dealt with that another program holds open is marked finished instead of removed:
// whatever version wrote it, and even after a last line cut short, it is no run any more, and
// goes at the first start that can remove it.
TEST_F(Recovery, RecordsMarkedFinishedAreNoRunAndGoOnceTheyCan)
{
    // textsOnly is format 1. exact is format 2, whose value fields carry the number itself, such
    // as 0.10000000000000001 beside the text 0.1.
    const QByteArray textsOnly = "Pelmora unfinished run 1\nstart=2026-12-13T22:30:05.250\n"
                                 "time=20\ndata1=A\ndata2=B\ndata\n1,15,12.5,1.2\n";
    const QByteArray exact = "Pelmora unfinished run 2\nstart=2026-12-13T22:30:05.250\n"
                             "time=20\ndata\n1,1.5,12.1,0.1,1.5,12.1,0.10000000000000001\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"texts only", textsOnly},
        {"exact values", exact},
        {"a last line cut short", exact + "2,3,12"},
        {"no tick", "Pelmora unfinished run 2\nstart=2026-12-13T22:30:05.250\ntime=20\ndata\n"},
    };
    // Every removal fails, as when another program keeps the file open.
    const FileRemover held = [](const QString&) { return false; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder.path()).mkpath("state");
        writeAll(path, c.bytes);
        ASSERT_EQ(checkRecoveryFile(path, held).status, RecoveryCheck::Status::Found);

        // Removal fails, so a "finished" line is appended after the bytes as they were, even after
        // a cut-off last line.
        retireRecoveryFile(path, held);
        ASSERT_TRUE(QFile::exists(path));
        const QByteArray marked = readAll(path);
        EXPECT_TRUE(marked.startsWith(c.bytes));
        EXPECT_TRUE(marked.endsWith("\nfinished\n")) << marked.toStdString();
        // A record ending in "finished" is no run: the check reports None and leaves the file
        // untouched.
        EXPECT_EQ(checkRecoveryFile(path, held).status, RecoveryCheck::Status::None);
        EXPECT_EQ(readAll(path), marked) << "neither put aside nor marked again";
        EXPECT_TRUE(others().isEmpty());

        // With the default remover the same check removes the marked file.
        EXPECT_EQ(checkRecoveryFile(path).status, RecoveryCheck::Status::None);
        EXPECT_FALSE(QFile::exists(path));
    }
    // No file is left after the loop, and retiring must not create one just to mark it.
    retireRecoveryFile(path, held);
    EXPECT_FALSE(QFile::exists(path)) << "no record: nothing is made to mark";
}

// A record left by the version that kept only the texts is still saved, its results worked out
// from those texts.
TEST_F(Recovery, RecordOfTextsOnlyIsStillSaved)
{
    QDir(folder.path()).mkpath("state");
    // A format 1 record whose captions are percent-encoded, with three ticks of texts only.
    writeAll(path,
             "Pelmora unfinished run 1\nstart=2026-12-13T22:30:05.250\ntime=20\n"
             "power=%E9%9B%BB%E3%80%80%E5%8A%9B%20[W]\ndata1=%E9%9B%BB%E3%80%80%E5%9C%A7%20[V]\n"
             "data2=%E9%9B%BB%E3%80%80%E6%B5%81%20[A]\ndata\n"
             "1,15,12.5,1.2\n2,16.12,12.4,1.3\n3,-1,0,0\n");
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found) << check.error.toStdString();

    const QDateTime saved(QDate(2026, 12, 14), QTime(8, 1, 2));
    // The summary is worked out from the power texts 15, 16.12 and −1. Their sum of 30.12 over
    // three one-second ticks gives the mean 10.04 W and the energy 30.12 J, and 16.12 W is the
    // largest.
    const QStringList expected = {
        "測定日: 2026/12/14", "測定時間: 3秒",
        "平均電力値: 10.04W", "最大瞬間電力値: 16.12W",
        "積算電力値: 30.12J", "時　間 [s],電　力 [W],電　圧 [V],電　流 [A]",
        "1,15,12.5,1.2",      "2,16.12,12.4,1.3",
        "3,-1,0,0",
    };
    EXPECT_EQ(resultCsvLines(saved.date(), *check.run), expected);

    const CsvFileResult written = saveResultCsv(folder.path(), saved, *check.run);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    // The file name is built from the save time.
    EXPECT_EQ(written.path, folder.filePath("Sample_20261214812.csv"));
    // The saved file is Shift_JIS, with CR LF after every line including the last.
    QStringDecoder shiftJis("Shift_JIS");
    EXPECT_EQ(QString(shiftJis(readAll(written.path))), expected.join("\r\n") + "\r\n");
}

TEST_F(Recovery, LongestRunStaysSmall)
{
    RunRecord live;
    RunKeeper keeper(live, path);
    // The longest run is filled with the widest texts, to bound the record's size.
    start(live, "32767");
    // The widest texts the meters' four digits give: a signed exponent form on both meters
    // and seven digits of power.
    for (int i = 1; i <= kLongestRun; ++i)
        live.append({-1.234e-07, -9.999e-06, -1.2345678e-05f});
    // Well inside what the reader takes for a run.
    EXPECT_LT(QFileInfo(path).size(), 4 * 1024 * 1024);
    // Every one of the kLongestRun ticks reads back, so the file stays within what the reader
    // accepts.
    EXPECT_EQ(checkRecoveryFile(path).run->tickCount(), kLongestRun);
}

TEST_F(Recovery, UnwritablePlaceIsReportedNotFatal)
{
    // A plain file sits where the record's folder must go, so the folder cannot be made.
    writeAll(folder.filePath("blocker"), "a file where the folder should be");
    RunRecord live;
    start(live);
    live.append({1, 1, 1});
    RecoveryFile file(folder.filePath("blocker/unfinished-run.txt"));
    EXPECT_FALSE(file.begin(live));
    EXPECT_FALSE(file.error().isEmpty());
    // After a failed begin, appending also fails instead of writing somewhere else.
    EXPECT_FALSE(file.appendSample(1, live.sample(0)));
    // An empty path fails to begin as well.
    RecoveryFile nowhere{QString()};
    EXPECT_FALSE(nowhere.begin(live));
}

TEST(StateFolder, FollowsTheBaseDirectoryRules)
{
    // The variable is saved so that it can be restored once the checks are done.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(stateFolder(), "/srv/state/pelmora");
    // Relative and empty values are ignored.
    for (const char* ignored : {"relative/state", ""}) {
        qputenv("XDG_STATE_HOME", ignored);
        EXPECT_EQ(stateFolder(), QDir::homePath() + "/.local/state/pelmora");
    }
    qputenv("XDG_STATE_HOME", saved);
    // Whatever the folder, the default record keeps this file name.
    EXPECT_EQ(QFileInfo(RecoveryFile::defaultPath()).fileName(), "unfinished-run.txt");
}

} // namespace
} // namespace pelmora
