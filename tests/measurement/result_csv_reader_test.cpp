// Result files read back: every file the program writes gives its run again, the same texts and
// the same bytes when saved once more; anything else is refused with the file and the line.
#include "measurement/result_csv.h"
#include "measurement/result_csv_reader.h"
#include "measurement/run_record.h"
#include "text/number_text.h"
#include "text/shift_jis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Save moment for every file in this test; its stamp, Sample_200692123595, splits only as
// 23:59:05, so every save here can give back its time of day.
const QDateTime kSaved(QDate(2006, 9, 21), QTime(23, 59, 5));
const RunCaptions kVoltageCurrent{MeterCaptions{"電\u3000圧", "電\u3000圧 [V]"},
                                  MeterCaptions{"電\u3000流", "電\u3000流 [A]"}};

// Joins with CR LF, ends the last line with CR LF too, and encodes as Shift_JIS; text that cannot
// be encoded gives an empty array, which matches no real file.
QByteArray fileBytes(const QStringList& lines)
{
    const auto bytes = encodeShiftJis(lines.join("\r\n") + "\r\n");
    return bytes.value_or(QByteArray());
}

// Parses as the reader should and narrows to float; text that is no number gives NaN, which equals
// nothing, so a bad text fails the comparison instead of passing it.
float single(const QString& text)
{
    return static_cast<float>(strictNumber(text.toStdString()).value_or(NAN));
}

// An unopenable file gives an empty array, so a later byte comparison fails rather than crashing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The run of the file's example: two ticks of a voltage and a current.
void exampleRun(RunRecord& record)
{
    record.setCaptions(kVoltageCurrent);
    // Entry text "2" and 2 seconds, giving two ticks.
    record.start("2", 2, {});
    // A sample is {meter 1, meter 2, power}; the file writes it as second, power, meter 1, meter
    // 2, here "1,15,12.5,1.2". The average is (15 + 16.12) / 2 = 15.56 W and the energy 15 + 16.12
    // = 31.12 J.
    record.append({12.5, 1.2, 15.0f});
    record.append({12.4, 1.3, 16.12f});
    record.finish();
}

// The bytes a save of the example would write, built from resultCsvLines without touching the
// disk.
QByteArray exampleBytes()
{
    RunRecord record;
    exampleRun(record);
    return fileBytes(resultCsvLines(kSaved.date(), record));
}

// A named way to fill a fresh RunRecord; the name goes into SCOPED_TRACE so a failure says which
// run broke.
struct RecordedRun
{
    const char* name;
    std::function<void(RunRecord&)> make;
};

// Runs as the program records them: various captions, silent meters, long runs and the time
// texts a run shows.
const RecordedRun kRuns[] = {
    {"the file's example", exampleRun},
    {"silent meters and no names yet",
     [](RunRecord& r) {
         // No setCaptions here, so the run keeps whatever captions a fresh record starts with.
         r.start("4", 4, {});
         // Both meters silent: nullopt values must come back as nullopt, not as zero.
         r.append({std::nullopt, std::nullopt, 0.0f});
         r.append({1.5, std::nullopt, 0.0f});
         r.append({std::nullopt, -0.25, 0.0f});
         r.append({3.0, 2.0, 6.0f});
         r.finish();
     }},
    {"microamperes against ohms, odd numbers",
     [](RunRecord& r) {
         // Ω and μ are in the captions because they must survive the Shift_JIS round trip.
         r.setCaptions({MeterCaptions{"抵\u3000抗", "抵\u3000抗 [\u03A9]"},
                        MeterCaptions{"電\u3000流", "電\u3000流 [\u03BCA]"}});
         // The entry keeps its blanks and exponent; the time line prints it as typed.
         r.start(" 2E0 ", 2, {});
         // Values whose shortest texts need many digits or an exponent; reading back must give the
         // very same texts.
         r.append({1.0 / 3, 8.33333333333333E-07, 1.0f / 3});
         r.append({-1e20, 123456789012345.0, 1.234568E-05f});
         r.finish();
     }},
    {"a time with thousands separators",
     [](RunRecord& r) {
         r.setCaptions(kVoltageCurrent);
         // The typed "1,000" has a separator, which the time line drops.
         r.start("1,000", 1000, {});
         for (int i = 1; i <= 1000; ++i)
             r.append({10 - i * 0.001, i * 0.01, static_cast<float>(i) * 0.1f});
         r.finish();
     }},
    {"a time with a half: one tick more",
     [](RunRecord& r) {
         r.setCaptions({MeterCaptions{"電気容量", "電気容量 [nF]"}, MeterCaptions{}});
         // 2.5 seconds records three ticks: a half second adds one more.
         r.start("2.5", 2.5, {});
         for (int i = 0; i < 3; ++i)
             r.append({i * 2.5, std::nullopt, 0.0f});
         r.finish();
     }},
    {"a negative time, one tick",
     [](RunRecord& r) {
         // A negative time still records one tick.
         r.start("-5", -5, {});
         r.append({1.0, 2.0, 2.0f});
         r.finish();
     }},
    {"the longest run, cut at its count",
     [](RunRecord& r) {
         // The captions swapped, so the current comes first and the voltage second.
         r.setCaptions({kVoltageCurrent[1], kVoltageCurrent[0]});
         // 100000 seconds are asked for but only kLongestRun ticks are recorded; the file's time
         // line then shows the count.
         r.start("100000", 100000, {});
         // Every seventh tick has a silent meter 1, so gaps are spread over a long run.
         for (int i = 0; i < kLongestRun; ++i)
             r.append({i % 7 == 0 ? std::nullopt : std::optional<double>(i / 7.0), -i / 3.0,
                       static_cast<float>(i) / 9.0f});
         r.finish();
     }},
};

TEST(ResultCsvReader, EveryFileTheProgramWritesReadsBackToItsRunAndSavesToTheSameBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const RecordedRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        RunRecord written;
        run.make(written);
        // Each run is written to disk under the name taken from kSaved, exactly as the program
        // saves it.
        const CsvFileResult saved = saveResultCsv(folder.path(), kSaved, written);
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
        const QByteArray bytes = readAll(saved.path);

        const ResultCsvRead read = readResultCsvFile(saved.path);
        ASSERT_TRUE(read.ok()) << read.error.message().toStdString();
        // The record is owned by the read result and lives only as long as read.
        const RunRecord& record = *read.run->record;
        EXPECT_EQ(read.run->path, saved.path);
        // The condition is the file name without its .csv ending.
        EXPECT_EQ(read.run->condition + ".csv", QFileInfo(saved.path).fileName());
        EXPECT_EQ(read.run->savedOn, kSaved.date());
        // Sample_200692123595.csv splits only one way (_2, _3, ... after the first).
        EXPECT_TRUE(read.run->timeOfDayKnown);
        EXPECT_EQ(record.startedAt(), kSaved);

        EXPECT_TRUE(record.isFinished());
        // The result texts must match exactly; the numbers after them must equal the float each
        // text parses to.
        EXPECT_EQ(record.results().time, written.results().time);
        EXPECT_EQ(record.results().average, written.results().average);
        EXPECT_EQ(record.results().powerMax, written.results().powerMax);
        EXPECT_EQ(record.results().energy, written.results().energy);
        EXPECT_EQ(record.meanPower(), single(written.results().average));
        EXPECT_EQ(record.peakPower(), single(written.results().powerMax));
        EXPECT_EQ(record.energySum(), single(written.results().energy));
        EXPECT_EQ(record.captions(), written.captions());
        // The read record's entered time is the file's time text, the one results().time carries,
        // not the entry typed at start.
        EXPECT_EQ(record.enteredTime(), written.results().time);
        EXPECT_EQ(record.measuringTime(),
                  strictNumber(written.results().time.toStdString()).value_or(NAN));

        // ASSERT, not EXPECT: with a different count, the loop below would index past the end of
        // one record.
        ASSERT_EQ(record.tickCount(), written.tickCount());
        for (int i = 0; i < record.tickCount(); ++i) {
            const RunSample& got = record.sample(i);
            const RunSample& want = written.sample(i);
            ASSERT_EQ(got.powerText, want.powerText) << i;
            ASSERT_EQ(got.meter1Text, want.meter1Text) << i;
            ASSERT_EQ(got.meter2Text, want.meter2Text) << i;
            // The values are the ones the texts say; a silent meter stays without one.
            ASSERT_EQ(got.values.power, single(want.powerText)) << i;
            ASSERT_EQ(got.values.meter1.has_value(), want.values.meter1.has_value()) << i;
            ASSERT_EQ(got.values.meter2.has_value(), want.values.meter2.has_value()) << i;
            // Meter 2 is compared at full double precision against its own text.
            if (got.values.meter2) {
                ASSERT_EQ(*got.values.meter2, *strictNumber(want.meter2Text.toStdString()));
            }
        }

        // Rebuilding lines from the read record must give back the saved bytes exactly.
        EXPECT_EQ(fileBytes(resultCsvLines(read.run->savedOn, record)), bytes);
        // The first file already holds the kSaved name, so this save goes to a numbered name, but
        // its bytes must not differ.
        const CsvFileResult again = saveResultCsv(folder.path(), kSaved, record);
        ASSERT_TRUE(again.ok()) << again.error.toStdString();
        EXPECT_EQ(readAll(again.path), bytes);
    }
}

TEST(ResultCsvReader, TheConditionIsTheFilesNameAndTheTimeOfDayComesFromAnUnambiguousStamp)
{
    const struct
    {
        const char* path;
        const char* condition;
        // The case's expected start time.
        std::optional<QTime> time; // nullopt: the start of the day saved on
    } cases[] = {
        {"/class/Sample_200692123595.csv", "Sample_200692123595", QTime(23, 59, 5)},
        {"/class/Sample_200692123595_12.csv", "Sample_200692123595_12", QTime(23, 59, 5)},
        {"Sample_2006921000.csv", "Sample_2006921000", QTime(0, 0, 0)},
        {"Sample_20069211005.csv", "Sample_20069211005", QTime(10, 0, 5)},
        {"Sample_2006921235959.csv", "Sample_2006921235959", QTime(23, 59, 59)},
        // 1:4:59, 1:45:9 and 14:5:9 make the same stamp.
        {"Sample_20069211459.csv", "Sample_20069211459", std::nullopt},
        // Saved as the day turned: the name has the day before.
        {"Sample_200692023595.csv", "Sample_200692023595", std::nullopt},
        {"Sample_200692199999.csv", "Sample_200692199999", std::nullopt}, // no time at all
        {"sample_200692123595.csv", "sample_200692123595", std::nullopt},
        {"/class/班1 10Ω.CSV", "班1 10Ω", std::nullopt},
        {"LED.csv.csv", "LED.csv", std::nullopt},
        {"速く回す", "速く回す", std::nullopt},
    };
    // Every case reads the same bytes; only the path changes, so any difference comes from the
    // name alone.
    const QByteArray bytes = exampleBytes();
    for (const auto& c : cases) {
        // The path only names the run; the bytes are given directly, so no file needs to exist.
        const ResultCsvRead read = readResultCsv(bytes, QString::fromUtf8(c.path));
        ASSERT_TRUE(read.ok()) << c.path;
        EXPECT_EQ(read.run->condition, QString::fromUtf8(c.condition)) << c.path;
        EXPECT_EQ(read.run->timeOfDayKnown, c.time.has_value()) << c.path;
        EXPECT_EQ(read.run->record->startedAt(),
                  QDateTime(QDate(2006, 9, 21), c.time.value_or(QTime(0, 0))))
            << c.path;
    }
}

TEST(ResultCsvReader, AFileThatIsNotOneTheProgramWritesIsRefusedWithItsLine)
{
    const QByteArray good = exampleBytes();
    // The example as text, line by line, so each case can replace one line.
    const QStringList example{
        "測定日: 2006/9/21",  "測定時間: 2秒",
        "平均電力値: 15.56W", "最大瞬間電力値: 16.12W",
        "積算電力値: 31.12J", "時\u3000間 [s],電\u3000力 [W],電\u3000圧 [V],電\u3000流 [A]",
        "1,15,12.5,1.2",      "2,16.12,12.4,1.3"};
    // Proves the text really matches what the program writes before it is changed.
    ASSERT_EQ(fileBytes(example), good);
    // Replaces the line with the 1-based number given, keeping the CR LF endings and the Shift_JIS
    // encoding.
    const auto with = [&](int line, const QString& text) {
        QStringList changed = example;
        changed[line - 1] = text;
        return fileBytes(changed);
    };
    // Six header lines, then kLongestRun + 1 data lines "second,0,,": zero power and both meters
    // silent.
    QByteArray longest = fileBytes(example.mid(0, 6));
    for (int second = 1; second <= kLongestRun + 1; ++second)
        longest += QByteArray::number(second) + ",0,,\r\n";

    const struct
    {
        const char* name;
        QByteArray bytes;
        int line;
        const char* says; // a part of what is wrong
    } cases[] = {
        {"empty", "", 0, "空"},
        {"larger than any run's", QByteArray(kLargestResultCsv + 1, '1'), 0, "大きすぎ"},
        {"UTF-8", (example.join("\r\n") + "\r\n").toUtf8(), 1, ""},
        {"a character cut short", good.left(good.indexOf('\n') - 2) + "\x81\r\n", 1, "Shift_JIS"},
        {"LF only", QByteArray(good).replace("\r\n", "\n"), 1, "LF"},
        {"the last line without its end", good.chopped(2), 8, "CR LF"},
        {"a CR in a line", with(7, "1,15\r,12.5,1.2"), 7, "CR"},
        {"only the date", fileBytes(example.mid(0, 1)), 2, "測定時間"},
        {"no energy line", fileBytes(example.mid(0, 4)), 5, "積算電力値"},
        {"no column header", fileBytes(example.mid(0, 5)), 6, "列の名前"},
        {"another first line", with(1, "Date: 2006/9/21"), 1, "測定日"},
        {"a date with a leading zero", with(1, "測定日: 2006/09/21"), 1, "測定日"},
        {"a date that is none", with(1, "測定日: 2006/2/30"), 1, "測定日"},
        {"lines out of order", with(3, "最大瞬間電力値: 16.12W"), 3, "平均電力値"},
        {"a time that is no number", with(2, "測定時間: 2分秒"), 2, "2分"},
        {"a result that is no number", with(3, "平均電力値: abcW"), 3, "abc"},
        {"a result written otherwise", with(4, "最大瞬間電力値: 16.120W"), 4, "16.120"},
        {"a result without its unit", with(5, "積算電力値: 31.12"), 5, "積算電力値"},
        {"the power's old column name", with(6, "時\u3000間 [s],電\u3000流 [W],a,b"), 6, "列"},
        {"an extra column", with(6, example[5] + ",x"), 6, "列"},
        {"a skipped second", with(8, "3,16.12,12.4,1.3"), 8, "2 のはず"},
        {"a second written otherwise", with(7, "01,15,12.5,1.2"), 7, "01"},
        {"an extra field", with(7, "1,15,12.5,1.2,0"), 7, "5 つ"},
        {"a field too few", with(7, "1,15,12.5"), 7, "3 つ"},
        {"no power", with(7, "1,,12.5,1.2"), 7, "電力"},
        {"a meter value that is no number", with(7, "1,15,12.5V,1.2"), 7, "12.5V"},
        {"a meter value written otherwise", with(8, "2,16.12,12.40,1.3"), 8, "12.40"},
        {"a power beyond a single", with(7, "1,1E+39,12.5,1.2"), 7, "1E+39"},
        {"blanks around a value", with(7, "1,15, 12.5,1.2"), 7, " 12.5"},
        {"garbage after the last line", good + "end", 9, "CR LF"},
        {"an empty line at the end", good + "\r\n", 9, "1 つ"},
        {"one second more than the longest run", longest, 6 + kLongestRun + 1, "32767"},
    };
    // Every case is read under one path, so the message must name only the file name 班2.csv.
    for (const auto& c : cases) {
        const ResultCsvRead read = readResultCsv(c.bytes, "/class/班2.csv");
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error.line, c.line) << c.name;
        EXPECT_TRUE(read.error.what.contains(QString::fromUtf8(c.says)))
            << c.name << ": " << read.error.what.toStdString();
        const QString message = read.error.message();
        // With a line number the prefix names the line; without one, the file name alone.
        EXPECT_TRUE(message.startsWith(
            c.line > 0 ? QStringLiteral("ファイル「班2.csv」の %1 行目: ").arg(c.line)
                       : QStringLiteral("ファイル「班2.csv」: ")))
            << c.name << ": " << message.toStdString();
    }

    // The longest run itself, and a file of no data lines, are files the program writes.
    EXPECT_TRUE(readResultCsv(longest.left(longest.lastIndexOf("\r\n32768,") + 2), "x.csv").ok());
    // Header lines only, as a save of a record without samples writes.
    EXPECT_TRUE(readResultCsv(fileBytes(example.mid(0, 6)), "x.csv").ok());
}

TEST(ResultCsvReader, AFolderGivesEveryCsvFileInItInNameOrderAndAnErrorForEachBadOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QByteArray good = exampleBytes();
    ASSERT_TRUE(writeFile(dir.filePath("b 10Ω.csv"), good));
    ASSERT_TRUE(writeFile(dir.filePath("a 5Ω.csv"), good));
    ASSERT_TRUE(writeFile(dir.filePath("c LED.CSV"), good));
    // The first 40 bytes only, so the file breaks part-way through its header.
    ASSERT_TRUE(writeFile(dir.filePath("bb broken.csv"), good.left(40)));
    ASSERT_TRUE(writeFile(dir.filePath("ab empty.csv"), {}));
    // Not a .csv file, so it is neither a run nor an error.
    ASSERT_TRUE(writeFile(dir.filePath("notes.txt"), good));
    // A folder named like a CSV file is not read, and neither is the file inside it.
    ASSERT_TRUE(dir.mkdir("inner.csv"));
    ASSERT_TRUE(writeFile(dir.filePath("inner.csv/d.csv"), good));

    const ResultCsvBatch batch = readResultCsvs(folder.path());
    QStringList conditions;
    for (const ResultCsvRun& run : batch.runs)
        conditions << run.condition;
    // Runs come in name order, with the uppercase .CSV ending accepted; the errors keep the same
    // order in their own list.
    EXPECT_EQ(conditions, QStringList({"a 5Ω", "b 10Ω", "c LED"}));
    ASSERT_EQ(batch.errors.size(), 2u);
    EXPECT_EQ(QFileInfo(batch.errors[0].path).fileName(), "ab empty.csv");
    EXPECT_EQ(batch.errors[0].line, 0);
    EXPECT_EQ(QFileInfo(batch.errors[1].path).fileName(), "bb broken.csv");
    EXPECT_EQ(batch.errors[1].line, 3);

    // A path naming one file reads just that file.
    const ResultCsvBatch one = readResultCsvs(dir.filePath("b 10Ω.csv"));
    ASSERT_EQ(one.runs.size(), 1u);
    EXPECT_TRUE(one.errors.empty());

    // A missing file is a file error with no line number.
    const ResultCsvBatch missing = readResultCsvs(dir.filePath("gone.csv"));
    EXPECT_TRUE(missing.runs.empty());
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_TRUE(missing.errors[0].message().startsWith("ファイル「gone.csv」: "));

    ASSERT_TRUE(dir.mkdir("empty"));
    // A folder with no CSV files is one error marked as the folder's, naming it in native
    // separators.
    const ResultCsvBatch none = readResultCsvs(dir.filePath("empty"));
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_TRUE(none.errors[0].folder);
    EXPECT_EQ(none.errors[0].message(),
              QStringLiteral("フォルダー「%1」: CSVファイルがありません。")
                  .arg(QDir::toNativeSeparators(dir.filePath("empty"))));
}

} // namespace
} // namespace pelmora
