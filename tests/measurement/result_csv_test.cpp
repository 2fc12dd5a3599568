/*
 * Checks how a finished RunRecord becomes a result file: resultCsvLines builds the lines from a
 * date and a record, resultFileStem names the file from the save moment, and saveResultCsv writes
 * the lines as Shift_JIS with CR LF into a folder. Each test starts with a fresh temporary folder
 * as the save target and a fresh record in the fixture. The checks cover the exact bytes of a
 * two-second run, the time line, stamps without leading zeros, numbered names when a name is
 * taken, one data line per sample, and the errors for an unusable folder, a write cut short and
 * text with no Shift_JIS code.
 */
#include "measurement/result_csv.h"
#include "measurement/run_record.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace pelmora {
namespace {

// Saved at 14:05:09, so the stamp reads Sample_20069211459.
const QDateTime kSaved(QDate(2006, 9, 21), QTime(14, 5, 9));

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only files, not folders, sorted by name so comparisons do not depend on the order the folder
// lists them.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A run of n ticks, finished, whose sample i (from 1) reads meter 1 = i, meter 2 = i + 0.5 and
// power = 2i.
void recordRun(RunRecord& record, const QString& entry, double seconds, int n)
{
    // Clears first so that each row of a table test starts from an empty record.
    record.clear();
    record.start(entry, seconds, {});
    for (int i = 1; i <= n; ++i)
        record.append({double(i), i + 0.5, 2.0f * static_cast<float>(i)});
    // With no samples the record is left unfinished.
    if (n > 0)
        record.finish();
}

class ResultCsv : public ::testing::Test
{
protected:
    QTemporaryDir desktop;
    RunRecord record;

    // What the next run calls its meters' columns, as the main window last showed them.
    void setColumns(const QString& meter1, const QString& meter2 = "No Data")
    {
        record.clear();
        record.setCaptions({MeterCaptions{"name 1", meter1}, MeterCaptions{"name 2", meter2}});
    }

    void SetUp() override { ASSERT_TRUE(desktop.isValid()); }

    // The data lines of a save, decoded.
    QStringList dataLines(const CsvFileResult& saved) const
    {
        QStringDecoder decoder("Shift_JIS");
        QStringList lines = QString(decoder(readAll(saved.path))).split("\r\n");
        // Splitting on CR LF leaves an empty last element exactly when the file ends with CR LF.
        EXPECT_EQ(lines.takeLast(), "") << "the last line ends with CR LF too";
        // Skips the six header lines: date, time, three results and the column names.
        return lines.mid(6);
    }
};

TEST_F(ResultCsv, TwoSecondRunIsWrittenByteForByte)
{
    setColumns("電　圧 [V]", "電　流 [A]");
    record.start("2", 2, {});
    record.append({12.5, 1.2, 15.0f});
    record.append({12.4, 1.3, 16.12f});
    record.finish();

    const CsvFileResult saved = saveResultCsv(desktop.path(), kSaved, record);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    // The name is the stamp of kSaved: year, month, day, hour, minute and second with no leading
    // zeros.
    EXPECT_EQ(saved.path, desktop.filePath("Sample_20069211459.csv"));

    const QByteArray bytes = readAll(saved.path);
    const QByteArray expected = QByteArray::fromHex(
        "91 aa 92 e8 93 fa 3a 20 32 30 30 36 2f 39 2f 32 31 0d 0a " // 測定日: 2006/9/21
        "91 aa 92 e8 8e 9e 8a d4 3a 20 32 95 62 0d 0a "             // 測定時間: 2秒
        "95 bd 8b cf 93 64 97 cd 92 6c 3a 20 31 35 2e 35 36 57 0d 0a "
        "8d c5 91 e5 8f 75 8a d4 93 64 97 cd 92 6c 3a 20 31 36 2e 31 32 57 0d 0a "
        "90 cf 8e 5a 93 64 97 cd 92 6c 3a 20 33 31 2e 31 32 4a 0d 0a "
        // 時　間 [s],電　力 [W],電　圧 [V],電　流 [A]: each U+3000 is 81 40
        "8e 9e 81 40 8a d4 20 5b 73 5d 2c 93 64 81 40 97 cd 20 5b 57 5d 2c 93 64 81 40 88 b3 20 "
        "5b 56 5d 2c 93 64 81 40 97 ac 20 5b 41 5d 0d 0a "
        "31 2c 31 35 2c 31 32 2e 35 2c 31 2e 32 0d 0a "
        "32 2c 31 36 2e 31 32 2c 31 32 2e 34 2c 31 2e 33 0d 0a");
    // Compared as spaced hex so that a failure shows which byte differs.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    QStringDecoder decoder("Shift_JIS");
    const QString text = decoder(bytes);
    // The file must also decode as Shift_JIS without a single error.
    EXPECT_FALSE(decoder.hasError());
    EXPECT_EQ(text, "測定日: 2006/9/21\r\n"
                    "測定時間: 2秒\r\n"
                    "平均電力値: 15.56W\r\n"
                    "最大瞬間電力値: 16.12W\r\n"
                    "積算電力値: 31.12J\r\n"
                    "時\u3000間 [s],電\u3000力 [W],電\u3000圧 [V],電\u3000流 [A]\r\n"
                    "1,15,12.5,1.2\r\n"
                    "2,16.12,12.4,1.3\r\n");
}

TEST_F(ResultCsv, TheTimeLineHoldsTheTimeWithoutSeparators)
{
    const struct
    {
        const char* entry;
        double seconds;
        int ticks;
        const char* line;
    } rows[] = {{"1,000", 1000, 1000, "測定時間: 1000秒"},
                {"1,234.5", 1234.5, 1235, "測定時間: 1234.5秒"},
                {" 2E0 ", 2, 2, "測定時間:  2E0 秒"}, // as typed otherwise
                {"100000", 100000, kLongestRun, "測定時間: 32767秒"}};
    for (const auto& r : rows) {
        recordRun(record, r.entry, r.seconds, r.ticks);
        const QStringList lines = resultCsvLines(kSaved.date(), record);
        EXPECT_EQ(lines.value(1), r.line) << r.entry;
        // Six header lines plus one per tick.
        EXPECT_EQ(lines.size(), 6 + r.ticks) << r.entry;
        // No comma, so the time line stays a single CSV column.
        EXPECT_EQ(lines.value(1).count(','), 0) << "one column";
    }
}

TEST_F(ResultCsv, StampHasNoLeadingZerosAndLineOneTheDateOfSaving)
{
    struct Row
    {
        QDateTime moment;
        const char* stem;
        const char* line1;
    };
    const Row rows[] = {
        {kSaved, "Sample_20069211459", "測定日: 2006/9/21"},
        {QDateTime(QDate(2007, 1, 1), QTime(0, 0, 3)), "Sample_200711003", "測定日: 2007/1/1"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "Sample_20241231235959",
         "測定日: 2024/12/31"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(resultFileStem(r.moment), r.stem);
        EXPECT_EQ(resultCsvLines(r.moment.date(), record).value(0), r.line1);
    }
}

TEST_F(ResultCsv, ATakenNameGetsANumberAndNothingIsWrittenOver)
{
    // 11 January and 1 November at 12:01:05 share one stamp.
    const QDateTime january(QDate(2006, 1, 11), QTime(12, 1, 5));
    const QDateTime november(QDate(2006, 11, 1), QTime(12, 1, 5));
    // January gives 2006 1 11 12 1 5 and November 2006 11 1 12 1 5; both read 20061111215.
    ASSERT_EQ(resultFileStem(january), resultFileStem(november));

    recordRun(record, "1", 1, 1);
    const CsvFileResult first = saveResultCsv(desktop.path(), january, record);
    const QByteArray firstBytes = readAll(first.path);
    // The stamp is taken, so this save gets _2 and the next one _3.
    const CsvFileResult second = saveResultCsv(desktop.path(), november, record);
    const CsvFileResult third = saveResultCsv(desktop.path(), november, record);
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(filesIn(desktop.path()),
              QStringList({"Sample_20061111215.csv", "Sample_20061111215_2.csv",
                           "Sample_20061111215_3.csv"}));
    // The first file keeps its bytes; a taken name is never written over.
    EXPECT_EQ(readAll(first.path), firstBytes);
    // The second file carries November's date, so the day comes from its own save moment and not
    // from the name.
    EXPECT_TRUE(readAll(second.path)
                    .startsWith(QByteArray::fromHex("91aa92e893fa3a2032303036"
                                                    "2f31312f31")))
        << "測定日: 2006/11/1";

    // A name taken by something else than a file, here a dangling link, is skipped as well.
    QFile::link(desktop.filePath("nowhere"), desktop.filePath("Sample_20069211459.csv"));
    // The name's only holder is a link that points nowhere; it still counts as taken.
    const CsvFileResult linked = saveResultCsv(desktop.path(), kSaved, record);
    EXPECT_EQ(linked.path, desktop.filePath("Sample_20069211459_2.csv"));
    // The link's target was not created, so the save did not write through the link.
    EXPECT_FALSE(QFile::exists(desktop.filePath("nowhere")));
}

TEST_F(ResultCsv, EverySampleIsWrittenWhateverTheTimeText)
{
    struct Row
    {
        const char* time;
        double seconds;
        int samples;
    };
    // 3.5 s takes four samples and -5 one, although the time reads as 3 and as less than 1
    // sample; a record without samples ends the file after the header.
    const Row rows[] = {{"2.5", 2.5, 3}, {"3.5", 3.5, 4}, {"-5", -5, 1}, {"0.4", 0.4, 1},
                        {"1", 1, 1},     {"30", 30, 30},  {"2", 2, 0}};
    // Each save is a second later, so each file gets its own stamp instead of a numbered name.
    int n = 0;
    for (const Row& r : rows) {
        recordRun(record, r.time, r.seconds, r.samples);
        const CsvFileResult saved =
            saveResultCsv(desktop.path(), kSaved.addSecs(n++), record);
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
        const QStringList data = dataLines(saved);
        ASSERT_EQ(data.size(), r.samples) << r.time;
        for (int i = 1; i <= r.samples; ++i)
            EXPECT_EQ(data[i - 1], QStringLiteral("%1,%2,%1,%1.5").arg(i).arg(2 * i)) << r.time;
    }
}

TEST_F(ResultCsv, AnUnusableDesktopIsReportedAndLeavesNoFile)
{
    // An ordinary file named Desktop, so that path exists but is no folder.
    QFile plain(desktop.filePath("Desktop"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    recordRun(record, "2", 2, 2);

    struct Row
    {
        QString folder;
        const char* what;
    };
    const Row rows[] = {{desktop.filePath("Desktop"), "a file, not a folder"},
                        {desktop.filePath("missing"), "no such folder"},
                        {desktop.filePath("missing/deeper"), "no such folder either"}};
    for (const Row& r : rows) {
        const CsvFileResult saved = saveResultCsv(r.folder, kSaved, record);
        EXPECT_FALSE(saved.ok()) << r.what;
        // The error names the folder in native separators.
        EXPECT_TRUE(saved.error.contains(QDir::toNativeSeparators(r.folder)))
            << r.what << ": " << saved.error.toStdString();
    }
    // An empty folder path fails as well.
    const CsvFileResult none = saveResultCsv(QString(), kSaved, record);
    EXPECT_FALSE(none.ok());
    // No failed save created anything beside the plain file.
    EXPECT_EQ(filesIn(desktop.path()), QStringList({"Desktop"}));
}

TEST_F(ResultCsv, AFailedWriteRemovesItsPartialFile)
{
    // A file size limit fails the write part-way, as a full disk does (root ignores
    // permissions, not this).
    recordRun(record, "200", 200, 200);
    // Keeps the old limit so it can be put back right after the save.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes writing past the limit fail the write instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 100 bytes is less than a 200-tick file, so the write breaks part-way through.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CsvFileResult saved = saveResultCsv(desktop.path(), kSaved, record);
    // Restored before any check, so a failing assertion cannot leave the small limit in place for
    // later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved.ok());
    // In Japanese, naming the folder and the file.
    EXPECT_EQ(
        saved.error,
        QStringLiteral("フォルダー「%1」のファイル「Sample_20069211459.csv」に書き込めません。"
                       "ディスクがいっぱいか、取り外された可能性があります。"
                       "書きかけのファイルは消しました。")
            .arg(QDir::toNativeSeparators(desktop.path())));
    // The path of the file that was attempted is still given back.
    EXPECT_EQ(saved.path, desktop.filePath("Sample_20069211459.csv"));
    // The partial file is removed, leaving the folder empty.
    EXPECT_EQ(filesIn(desktop.path()), QStringList());
}

TEST_F(ResultCsv, TextWithoutAShiftJisCodeIsAnErrorNotASubstitute)
{
    struct Row
    {
        QString header;
        const char* code;
    };
    const Row rows[] = {{"電　圧 [V]é", "U+00E9"},
                        {"\U0001F600", "U+1F600"},
                        {QString("x") + QChar(0xD800), "U+D800"}}; // a lone surrogate
    for (const Row& r : rows) {
        setColumns(r.header);
        recordRun(record, "2", 2, 2);
        const CsvFileResult saved = saveResultCsv(desktop.path(), kSaved, record);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error.contains(r.code)) << saved.error.toStdString();
    }
    // μ and Ω of the meter units do have codes.
    setColumns("抵　抗 [MΩ]", "電　流 [μA]");
    recordRun(record, "2", 2, 2);
    EXPECT_TRUE(saveResultCsv(desktop.path(), kSaved, record).ok());
    // Only the save with μ and Ω left a file; none of the failed saves did.
    EXPECT_EQ(filesIn(desktop.path()), QStringList({"Sample_20069211459.csv"}));
}

} // namespace
} // namespace pelmora
