// The table of everyday uses: what a teacher's file may hold and what is left out, the sentence
// the day's energy makes, and where the table comes from (the teacher's copy, the shipped one,
// or the built-in uses), each problem said in the log.
#include "captured_messages.h"
#include "big_view/energy_texts.h"
#include "big_view/everyday_uses.h"
#include "big_view/everyday_uses_file.h"
#include "text/shift_jis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Builds an expected use from UTF-8 literals so the Japanese text compares equal to what the
// parser yields; the fields go name, amount, unit, phrase.
EverydayUse use(const char* name, double amount, const char* unit, const char* phrase)
{
    return {QString::fromUtf8(name), amount, QString::fromUtf8(unit), QString::fromUtf8(phrase)};
}

TEST(EverydayUsesTable, GoodLinesAreTakenInOrderAndEachBadLineIsNamedWithItsNumber)
{
    const QString text = QStringLiteral(
        "\uFEFF# 名前, 電力または電力量, ことば\r\n"
        "\r\n"
        "LED電球, 7 W, 点灯\r\n"
        "スマートフォン，１５　Ｗｈ，充電\n" // as a Japanese input method types it
        "テレビ\t100W\t映る\n"
        "ヘアドライヤー, 1200 W\n"
        "扇風機, 30 V, 回る\n"
        "電子レンジ, -500 W, 温める\n"
        ", 10 W, 点灯\n"
        "冷蔵庫, 1,200 W, 冷やす\n"
        "電気ポット, 1.2 kW, \n"
        "エアコン, 1 kWh, 部屋を冷やす\n"
        "   # 字下げしたコメント\n"
        "電卓, 0.0001 w, 計算\n");
    // The result carries the good uses in file order and a record for each bad line.
    const EverydayUsesTable table = parseEverydayUses(text);

    const std::vector<EverydayUse> expected = {
        use("LED電球", 7, "W", "点灯"),        use("スマートフォン", 15, "Wh", "充電"),
        use("テレビ", 100, "W", "映る"),        use("エアコン", 1, "kWh", "部屋を冷やす"),
        use("電卓", 0.0001, "W", "計算"),
    };
    EXPECT_EQ(table.uses, expected);
    std::vector<int> skipped;
    // Each skipped line must also carry a reason for the log, whatever its wording.
    for (const SkippedLine& line : table.skipped) {
        skipped.push_back(line.number);
        EXPECT_FALSE(line.reason.isEmpty());
    }
    EXPECT_EQ(skipped, std::vector<int>({6, 7, 8, 9, 10, 11}));
    // The kept text is the line as written, without its line break.
    EXPECT_EQ(table.skipped[0].text, QStringLiteral("ヘアドライヤー, 1200 W"));
}

TEST(EverydayUsesTable, AnEmptyTableHasNoUseAndNothingSkipped)
{
    // A null string, and a text of only a comment, a blank line and a whitespace-only line, give
    // no use and no skipped line.
    for (const QString& text : {QString(), QStringLiteral("# ただのコメント\n\n  \n")}) {
        const EverydayUsesTable table = parseEverydayUses(text);
        EXPECT_TRUE(table.uses.empty());
        EXPECT_TRUE(table.skipped.empty());
    }
}

TEST(EverydaySentence, PicksTheFirstUseThatGivesBetween1And1000ElseTheNearest)
{
    // The expected sentences show the default order to begin LED bulb (7 W), smartphone (15 Wh),
    // TV (100 W); index 0 is the bulb and index 2 is the TV.
    const std::vector<EverydayUse> uses = defaultEverydayUses();
    struct Case
    {
        double joules;
        const char* sentence;
    };
    // A W use counts seconds, joules / watts: 84 / 7 = 12. A Wh use counts times, joules / (Wh ×
    // 3600): 100000 / 54000 = 1.85, shown as "1.9". For 7007 J the bulb gives 1001, over 1000, and
    // the smartphone gives 0.13, under 1, so the TV's 70.07 is taken. For 1e10 J: 1e10 / 54000 =
    // 185185.
    const Case cases[] = {
        {84, "この電力量で LED電球(7 W)が 12 秒 点灯"},
        {7000, "この電力量で LED電球(7 W)が 1000 秒 点灯"},
        // The LED bulb would take 1001 s, the smartphone 0.13 charges.
        {7007, "この電力量で テレビ(100 W)が 70 秒 映る"},
        {100000, "この電力量で スマートフォン(15 Wh)が 1.9 回 充電"},
        {10, "この電力量で LED電球(7 W)が 1.4 秒 点灯"},
        // Nothing reaches 1: the largest number; nothing stays within 1000: the smallest.
        {0.5, "この電力量で LED電球(7 W)が 0.071 秒 点灯"},
        {1e10, "この電力量で スマートフォン(15 Wh)が 185185 回 充電"},
        // No energy, or energy flowing the other way, means nothing.
        {0, ""},
        {-84, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joules);
        EXPECT_EQ(everydaySentence(uses, c.joules), QString::fromUtf8(c.sentence));
    }
    // An empty list gives an empty sentence whatever the energy.
    EXPECT_EQ(everydaySentence({}, 84), QString());
    // The teacher's order decides between uses that both fit.
    const std::vector<EverydayUse> tvFirst = {uses[2], uses[0]};
    EXPECT_EQ(everydaySentence(tvFirst, 840), QStringLiteral("この電力量で テレビ(100 W)が 8.4 秒 映る"));
}

TEST(EverydaySentence, NumbersAreWholeFrom10OneDecimalFrom1TwoDigitsBelow)
{
    // 9.96 rounds to 10 and so is shown whole, not as "10.0". 1.25 becomes "1.3", and exactly 1
    // loses its decimal. Below 1, two significant digits are kept: 0.0714 gives "0.071".
    const std::pair<double, const char*> cases[] = {
        {12.4, "12"}, {999.6, "1000"}, {9.96, "10"}, {1.25, "1.3"},
        {1, "1"},     {0.0714, "0.071"}, {0.00125, "0.0013"}, {0, "0"},
    };
    for (const auto& [steps, text] : cases)
        EXPECT_EQ(stepsText(steps), QString::fromUtf8(text)) << steps;
}

TEST(EnergyTexts, JoulesAsThePowerIsShownWattHoursToFourDigits)
{
    // Watt-hours are joules / 3600 to four significant digits: 881.4 / 3600 = 0.24483 gives
    // "0.2448", and 1e8 / 3600 = 27777.8 gives "27780". The joule text hides the floating noise of
    // 0.1 + 0.2, and it switches to exponent form for 1e8.
    const std::tuple<double, const char*, const char*> cases[] = {
        {881.4, "881.4", "0.2448"},
        {3, "3", "0.0008333"},
        {0, "0", "0"},
        {-7.5, "-7.5", "-0.002083"},
        {1e8, "1E+08", "27780"},
        {0.1 + 0.2, "0.3", "8.333E-05"},
    };
    for (const auto& [joules, shown, wattHours] : cases) {
        SCOPED_TRACE(joules);
        const EnergyTexts texts = energyTexts(joules);
        EXPECT_EQ(texts.joules, QString::fromUtf8(shown));
        EXPECT_EQ(texts.wattHours, QString::fromUtf8(wattHours));
    }
}

// Each test gets its own temporary folder and reads the log lines through messages.
class EverydayUsesFile : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before any file is touched when the folder could not be
    // made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    // The ASSERT here returns only from this helper, so a failed open records a failure but lets
    // the test run on.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // An unreadable file reads as empty bytes, so comparisons fail instead of throwing.
    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    CapturedMessages messages;
};

TEST_F(EverydayUsesFile, TheShippedTableIsCopiedForTheTeacherAndReadFromTheCopy)
{
    // Only the program folder is made here; the teacher's state/pelmora folders must be created by
    // the load when it copies.
    const QString shipped = path("program/everyday-uses.txt");
    const QString teacher = path("state/pelmora/everyday-uses.txt");
    QDir(folder.path()).mkpath(QStringLiteral("program"));
    const QByteArray table = QStringLiteral("# 表\nLED電球, 7 W, 点灯\nテレビ, 100 W, 映る\n").toUtf8();
    write(shipped, table);
    // The shipped file is read-only, yet the copy must be writable, so the permission is not
    // carried over.
    QFile::setPermissions(shipped, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup);

    const std::vector<EverydayUse> uses = loadEverydayUses(teacher, shipped);
    EXPECT_EQ(uses, std::vector<EverydayUse>({use("LED電球", 7, "W", "点灯"),
                                              use("テレビ", 100, "W", "映る")}));
    EXPECT_EQ(read(teacher), table);
    EXPECT_TRUE(QFile::permissions(teacher) & QFile::WriteOwner) << "the teacher may edit it";
    // One copy, one "copied" line.
    EXPECT_EQ(messages.containing(QStringLiteral("copied")).size(), 1);

    // The teacher's edits count from then on; the shipped table is left alone.
    write(teacher, QStringLiteral("ヘアドライヤー, 1200 W, 動く\n").toUtf8());
    // The second load reads the teacher's edit and makes no new copy; the shipped bytes stay the
    // same.
    EXPECT_EQ(loadEverydayUses(teacher, shipped),
              std::vector<EverydayUse>({use("ヘアドライヤー", 1200, "W", "動く")}));
    EXPECT_EQ(read(shipped), table);
}

TEST_F(EverydayUsesFile, EachBadLineIsLoggedOnceWithItsFileAndNumber)
{
    const QString teacher = path("everyday-uses.txt");
    write(teacher, QStringLiteral("LED電球, 7 W, 点灯\n扇風機, 30 V, 回る\nテレビ, 100 W\n").toUtf8());
    // The empty shipped path means only the teacher's file is tried; of its three lines only the
    // first is good.
    EXPECT_EQ(loadEverydayUses(teacher, {}).size(), 1u);
    const QStringList skipped = messages.containing(QStringLiteral("skipped"));
    // On failure, print the whole log for a look at what was written.
    ASSERT_EQ(skipped.size(), 2) << messages.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(skipped[0].contains(QStringLiteral("line 2")));
    EXPECT_TRUE(skipped[0].contains(QStringLiteral("扇風機, 30 V, 回る")));
    // The log gives the path in native separators.
    EXPECT_TRUE(skipped[0].contains(QDir::toNativeSeparators(teacher)));
    EXPECT_TRUE(skipped[1].contains(QStringLiteral("line 3")));
}

TEST_F(EverydayUsesFile, WithoutAnyTableOrAGoodLineTheBuiltInUsesAreTakenAndTheLogSaysSo)
{
    // Neither the teacher's table nor the shipped one.
    EXPECT_EQ(loadEverydayUses(path("none.txt"), path("missing.txt")), defaultEverydayUses());
    EXPECT_EQ(messages.containing(QStringLiteral("built-in")).size(), 1);
    EXPECT_FALSE(QFile::exists(path("none.txt"))) << "nothing to copy, nothing made";

    // A table without one good line.
    messages.lines().clear();
    // Without commas or tabs the line is one bad field group: one skip line, then the built-in
    // fallback.
    write(path("bad.txt"), QStringLiteral("# コメントだけ\nテレビ 100 W 映る\n").toUtf8());
    EXPECT_EQ(loadEverydayUses(path("bad.txt"), {}), defaultEverydayUses());
    EXPECT_EQ(messages.containing(QStringLiteral("skipped")).size(), 1);
    EXPECT_EQ(messages.containing(QStringLiteral("built-in")).size(), 1);

    // Bytes that are no text.
    messages.lines().clear();
    // Bytes that do not read as text still end in the built-in uses, with a single log line saying
    // so.
    write(path("binary.txt"), QByteArray("\xff\xfe\x00\x81\xff", 5));
    EXPECT_EQ(loadEverydayUses(path("binary.txt"), {}), defaultEverydayUses());
    EXPECT_EQ(messages.containing(QStringLiteral("built-in")).size(), 1);
}

TEST_F(EverydayUsesFile, ATableSavedAsShiftJisIsReadAsSuch)
{
    // Full-width "ＬＥＤ" must come back as ASCII "LED", as in the UTF-8 table, and the log names the
    // encoding once.
    const std::optional<QByteArray> bytes = encodeShiftJis(QStringLiteral("ＬＥＤ電球, 7 W, 点灯\n"));
    ASSERT_TRUE(bytes);
    write(path("sjis.txt"), *bytes);
    EXPECT_EQ(loadEverydayUses(path("sjis.txt"), {}),
              std::vector<EverydayUse>({use("LED電球", 7, "W", "点灯")}));
    EXPECT_EQ(messages.containing(QStringLiteral("Shift_JIS")).size(), 1);
}

} // namespace
} // namespace pelmora
