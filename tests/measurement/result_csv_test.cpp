#include "fake_per_second_lists.h"
#include "measurement/result_csv.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace pelmora {
namespace {

using test::FakePerSecondLists;

const QDateTime kSaved(QDate(2006, 9, 21), QTime(14, 5, 9));

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

class ResultCsv : public ::testing::Test
{
protected:
    QTemporaryDir desktop;
    FakePerSecondLists lists;
    ResultTexts results{"2", "15.56", "16.12", "31.12"};

    void SetUp() override { ASSERT_TRUE(desktop.isValid()); }

    // The data lines of a save, decoded.
    QStringList dataLines(const CsvFileResult& saved) const
    {
        QStringDecoder decoder("Shift_JIS");
        QStringList lines = QString(decoder(readAll(saved.path))).split("\r\n");
        EXPECT_EQ(lines.takeLast(), "") << "the last line ends with CR LF too";
        return lines.mid(6);
    }
};

TEST_F(ResultCsv, TwoSecondRunIsWrittenByteForByte)
{
    lists.data1 = "電　圧 [V]";
    lists.data2 = "電　流 [A]";
    lists.powerList = {"15", "16.12"};
    lists.data1List = {"12.5", "12.4"};
    lists.data2List = {"1.2", "1.3"};

    const CsvFileResult saved = saveResultCsv(desktop.path(), kSaved, results, lists);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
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
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    QStringDecoder decoder("Shift_JIS");
    const QString text = decoder(bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_EQ(text, "測定日: 2006/9/21\r\n"
                    "測定時間: 2秒\r\n"
                    "平均電力値: 15.56W\r\n"
                    "最大瞬間電力値: 16.12W\r\n"
                    "積算電力値: 31.12J\r\n"
                    "時\u3000間 [s],電\u3000力 [W],電\u3000圧 [V],電\u3000流 [A]\r\n"
                    "1,15,12.5,1.2\r\n"
                    "2,16.12,12.4,1.3\r\n");
    EXPECT_EQ(lists.selectedRows, std::vector<int>{1}) << "the last row written stays selected";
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
        EXPECT_EQ(resultCsvLines(r.moment.date(), results, lists).value(0), r.line1);
    }
}

TEST_F(ResultCsv, ATakenNameGetsANumberAndNothingIsWrittenOver)
{
    // 11 January and 1 November at 12:01:05 share one stamp.
    const QDateTime january(QDate(2006, 1, 11), QTime(12, 1, 5));
    const QDateTime november(QDate(2006, 11, 1), QTime(12, 1, 5));
    ASSERT_EQ(resultFileStem(january), resultFileStem(november));

    lists.fill(1);
    const CsvFileResult first = saveResultCsv(desktop.path(), january, results, lists);
    const QByteArray firstBytes = readAll(first.path);
    const CsvFileResult second = saveResultCsv(desktop.path(), november, results, lists);
    const CsvFileResult third = saveResultCsv(desktop.path(), november, results, lists);
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(filesIn(desktop.path()),
              QStringList({"Sample_20061111215.csv", "Sample_20061111215_2.csv",
                           "Sample_20061111215_3.csv"}));
    EXPECT_EQ(readAll(first.path), firstBytes);
    EXPECT_TRUE(readAll(second.path)
                    .startsWith(QByteArray::fromHex("91aa92e893fa3a2032303036"
                                                    "2f31312f31")))
        << "測定日: 2006/11/1";

    // A name taken by something else than a file, here a dangling link, is skipped as well.
    QFile::link(desktop.filePath("nowhere"), desktop.filePath("Sample_20069211459.csv"));
    const CsvFileResult linked = saveResultCsv(desktop.path(), kSaved, results, lists);
    EXPECT_EQ(linked.path, desktop.filePath("Sample_20069211459_2.csv"));
    EXPECT_FALSE(QFile::exists(desktop.filePath("nowhere")));
}

TEST_F(ResultCsv, EverySampleIsWrittenWhateverTheTimeText)
{
    struct Row
    {
        const char* time;
        int samples;
    };
    // 3.5 s takes four samples and -5 one, although the time text reads as 3 and as less
    // than 1 sample; 0 samples end the file after the header.
    const Row rows[] = {{"2.5", 3}, {"3.5", 4}, {"-5", 1}, {"0.4", 1},
                        {"1", 1},   {"30", 30}, {"2", 0}};
    int n = 0;
    for (const Row& r : rows) {
        lists = FakePerSecondLists();
        lists.fill(r.samples);
        results.time = r.time;
        const CsvFileResult saved =
            saveResultCsv(desktop.path(), kSaved.addSecs(n++), results, lists);
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
        const QStringList data = dataLines(saved);
        ASSERT_EQ(data.size(), r.samples) << r.time;
        for (int i = 0; i < r.samples; ++i)
            EXPECT_EQ(data[i], QStringLiteral("%1,p%1,a%1,b%1").arg(i + 1)) << r.time;
        EXPECT_EQ(lists.selectedRows,
                  r.samples ? std::vector<int>{r.samples - 1} : std::vector<int>{});
    }
}

TEST_F(ResultCsv, ShortListsLeaveFieldsEmptyInsteadOfDroppingSamples)
{
    lists.fill(3);
    lists.data2List.removeLast();
    const QStringList lines = resultCsvLines(kSaved.date(), results, lists);
    EXPECT_EQ(lines.mid(6), QStringList({"1,p1,a1,b1", "2,p2,a2,b2", "3,p3,a3,"}));
}

TEST_F(ResultCsv, AnUnusableDesktopIsReportedAndLeavesNoFile)
{
    QFile plain(desktop.filePath("Desktop"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    lists.fill(2);

    struct Row
    {
        QString folder;
        const char* what;
    };
    const Row rows[] = {{desktop.filePath("Desktop"), "a file, not a folder"},
                        {desktop.filePath("missing"), "no such folder"},
                        {desktop.filePath("missing/deeper"), "no such folder either"}};
    for (const Row& r : rows) {
        const CsvFileResult saved = saveResultCsv(r.folder, kSaved, results, lists);
        EXPECT_FALSE(saved.ok()) << r.what;
        EXPECT_TRUE(saved.error.contains(QDir::toNativeSeparators(r.folder)))
            << r.what << ": " << saved.error.toStdString();
    }
    const CsvFileResult none = saveResultCsv(QString(), kSaved, results, lists);
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(filesIn(desktop.path()), QStringList({"Desktop"}));
}

TEST_F(ResultCsv, AFailedWriteRemovesItsPartialFile)
{
    // A file size limit fails the write part-way, as a full disk does (root ignores
    // permissions, not this).
    lists.fill(200);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CsvFileResult saved = saveResultCsv(desktop.path(), kSaved, results, lists);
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
    EXPECT_EQ(saved.path, desktop.filePath("Sample_20069211459.csv"));
    EXPECT_EQ(filesIn(desktop.path()), QStringList());
}

TEST_F(ResultCsv, TextWithoutAShiftJisCodeIsAnErrorNotASubstitute)
{
    lists.fill(2);
    struct Row
    {
        QString header;
        const char* code;
    };
    const Row rows[] = {{"電　圧 [V]é", "U+00E9"},
                        {"\U0001F600", "U+1F600"},
                        {QString("x") + QChar(0xD800), "U+D800"}}; // a lone surrogate
    for (const Row& r : rows) {
        lists.data1 = r.header;
        const CsvFileResult saved = saveResultCsv(desktop.path(), kSaved, results, lists);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error.contains(r.code)) << saved.error.toStdString();
    }
    // μ and Ω of the meter units do have codes.
    lists.data1 = "抵　抗 [MΩ]";
    lists.data2 = "電　流 [μA]";
    EXPECT_TRUE(saveResultCsv(desktop.path(), kSaved, results, lists).ok());
    EXPECT_EQ(filesIn(desktop.path()), QStringList({"Sample_20069211459.csv"}));
}

} // namespace
} // namespace pelmora
