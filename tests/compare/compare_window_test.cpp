// The comparison window against a real library of runs in a temporary folder, pressed as the
// teacher presses it: the list and its checks, deleting and renaming, runs added from the
// program's own CSV files, and the saves.
#include "accessible_texts.h"
#include "compare/compare_handler.h"
#include "compare/compare_window.h"
#include "measurement/result_csv.h"
#include "measurement/run_library.h"
#include "scripted_dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace pelmora {
namespace {

using test::ScriptedDialogs;
using test::ShownBox;

// open() gives the window this fixed clock, so which runs count as today's depends on these values
// and not on the machine's date.
const QDate kToday(2026, 12, 14);
const QDateTime kNow(kToday, QTime(15, 0));

// A finished run of a voltage and a current meter, at `at`, holding `volts` and `milliamperes`
// for its `ticks` seconds.
std::unique_ptr<RunRecord> run(const QDateTime& at, double volts, double milliamperes, int ticks = 3)
{
    auto record = std::make_unique<RunRecord>();
    record->setCaptions({MeterCaptions{QStringLiteral("電\u3000圧"), QStringLiteral("電\u3000圧 [V]")},
                         MeterCaptions{QStringLiteral("電\u3000流"), QStringLiteral("電\u3000流 [mA]")}});
    // The tick count is passed both as the text the run shows and as a number, together with the
    // start time.
    record->start(QString::number(ticks), ticks, at);
    for (int i = 0; i < ticks; ++i)
        record->append({volts, milliamperes, static_cast<float>(volts * milliamperes / 1000)});
    record->finish();
    return record;
}

class CompareWindowTest : public ::testing::Test
{
protected:
    // Each test gets a fresh library file and a desktop folder under the temporary folder. Dialogs
    // are scripted, so no box waits for a click.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        library = std::make_unique<RunLibrary>(temp.filePath(QStringLiteral("runs.sqlite")), &dialogs);
        ASSERT_TRUE(library->isOpen());
        QDir(temp.path()).mkpath(QStringLiteral("desktop"));
    }
    // form is a QPointer, so if the window is already gone it reads null and the delete does
    // nothing.
    void TearDown() override { delete form.data(); }

    RunId keep(const QDateTime& at, double volts, double milliamperes, const QString& condition = {})
    {
        // Throwing stops the test here, so it does not go on with a run that was never kept.
        const std::optional<RunId> id = library->add(*run(at, volts, milliamperes), condition);
        if (!id)
            throw std::runtime_error("the run was not kept");
        return *id;
    }

    CompareWindow& open()
    {
        // The window gets the desktop folder as its save folder, a settings file inside the
        // temporary folder, and the fixed clock.
        form = CompareHandler::createWindow(
            *library, dialogs, nullptr,
            {[this] { return desktop(); }, temp.filePath(QStringLiteral("settings.ini")),
             [] { return kNow; }});
        form->show();
        return *form;
    }

    QString desktop() const { return temp.filePath(QStringLiteral("desktop")); }
    CompareHandler& handler() const { return *form->findChild<CompareHandler*>(); }
    QTreeWidget& list() const { return *form->findChild<QTreeWidget*>(QStringLiteral("lstRuns")); }
    QPushButton& button(const char* name) const { return form->button(name); }
    QString status() const { return form->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(); }

    // Column 1 holds the condition and column 2 the text the run was started with; column 0
    // carries the check.
    QStringList listed(int column) const
    {
        QStringList texts;
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            texts << list().topLevelItem(i)->text(column);
        return texts;
    }
    QStringList checkedConditions() const
    {
        QStringList texts;
        for (int i = 0; i < list().topLevelItemCount(); ++i)
            if (list().topLevelItem(i)->checkState(0) == Qt::Checked)
                texts << list().topLevelItem(i)->text(1);
        return texts;
    }

    QTemporaryDir temp;
    ScriptedDialogs dialogs;
    std::unique_ptr<RunLibrary> library;
    QPointer<CompareWindow> form;
};

// Ten runs from today at 9:00 to 9:09 and one from yesterday. The list shows the newest first, and
// only the eight newest of today start checked, so 9:00, 9:01 and yesterday's run do not. The
// legend and the table rows follow the checked rows in list order. Column 2 shows "3", the text
// each run was started with.
TEST_F(CompareWindowTest, OpensWithTheNewestOfTodaysRunsCheckedAndComparesThemInListOrder)
{
    keep(QDateTime(kToday.addDays(-1), QTime(10, 0)), 9, 200, QStringLiteral("昨日"));
    for (int i = 0; i < 10; ++i)
        keep(QDateTime(kToday, QTime(9, i)), 10 - i * 0.1, 100 + i * 10, QStringLiteral("今日%1").arg(i));
    open();

    const QStringList conditions = listed(1);
    ASSERT_EQ(conditions.size(), 11);
    EXPECT_EQ(conditions.front(), "今日9");
    EXPECT_EQ(conditions.back(), "昨日");
    EXPECT_EQ(checkedConditions(), QStringList({"今日9", "今日8", "今日7", "今日6", "今日5", "今日4",
                                                "今日3", "今日2"}));
    const Comparison& comparison = *handler().comparison();
    EXPECT_EQ(comparison.legend, checkedConditions());
    ASSERT_EQ(form->findChild<QTableWidget*>(QStringLiteral("tblRuns"))->rowCount(), 8);
    EXPECT_EQ(form->findChild<QTableWidget*>(QStringLiteral("tblRuns"))->item(0, 0)->text(), "今日9");
    EXPECT_EQ(listed(2).front(), "3");
}

// Nine runs, all from yesterday, so nothing is checked at opening and the picture cannot be saved.
// Pressing Space and Down nine times checks eight rows; the ninth is refused, and the status shows
// the count.
TEST_F(CompareWindowTest, ChecksFollowTheListUpToEightAndSpaceChecksTheFocusedRun)
{
    for (int i = 0; i < 9; ++i)
        keep(QDateTime(kToday.addDays(-1), QTime(9, i)), 10, 100, QStringLiteral("r%1").arg(i));
    open();
    EXPECT_TRUE(checkedConditions().isEmpty()) << "no run of today";
    EXPECT_TRUE(handler().comparison()->runs.empty());
    EXPECT_FALSE(button("cmdSavePicture").isEnabled());

    // By keyboard: the list has the focus, Space checks the current row, Down moves on.
    list().setFocus();
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(&list(), Qt::Key_Space);
        QTest::keyClick(&list(), Qt::Key_Down);
    }
    EXPECT_EQ(checkedConditions().size(), 8);
    EXPECT_EQ(list().topLevelItem(8)->checkState(0), Qt::Unchecked) << "a ninth is refused";
    EXPECT_TRUE(status().contains("8")) << status().toStdString();
    EXPECT_EQ(handler().comparison()->runs.size(), 8u);
    EXPECT_TRUE(button("cmdSaveTable").isEnabled());

    // Unchecking the newest row makes r7 first, and checking the oldest row puts r0 last. The
    // legend follows the list, not the order of the clicks.
    list().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(handler().comparison()->legend.front(), "r7");
    list().topLevelItem(8)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(handler().comparison()->legend.back(), "r0");

    // The summary graph's result is the teacher's choice.
    auto& result = *form->findChild<QComboBox*>(QStringLiteral("cboSummary"));
    // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
    // Index 2 chooses Energy.
    result.setCurrentIndex(2);
    emit result.activated(2);
    EXPECT_EQ(handler().comparison()->summary.result, SummaryResult::Energy);
}

TEST_F(CompareWindowTest, DeletingAsksFirstAndEditingTheConditionRenamesTheKeptRun)
{
    const RunId older = keep(QDateTime(kToday, QTime(9, 0)), 10, 100, QStringLiteral("5Ω"));
    keep(QDateTime(kToday, QTime(9, 5)), 9, 200, QStringLiteral("10Ω"));
    open();
    // Row 1 is the older run, because the list shows the newest first.
    list().setCurrentItem(list().topLevelItem(1));

    dialogs.answerMessages({MessageResult::No});
    // The scripted answer is No, so the run must still be kept afterwards.
    QTest::keyClick(&list(), Qt::Key_Delete);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().back().defaultButton, MessageResult::No) << "Enter keeps the run";
    EXPECT_TRUE(dialogs.shown().back().text.contains("5Ω"));
    EXPECT_TRUE(library->summary(older).has_value());

    // F2 renames; a cancelled box changes nothing.
    dialogs.answerInputs({QStringLiteral("５Ω 電球"), std::nullopt});
    QTest::keyClick(&list(), Qt::Key_F2);
    EXPECT_EQ(library->summary(older)->condition, "５Ω 電球");
    EXPECT_EQ(listed(1), QStringList({"10Ω", "５Ω 電球"}));
    EXPECT_EQ(handler().comparison()->legend.back(), "５Ω 電球") << "the graphs follow";
    button("cmdEditCondition").click();
    EXPECT_EQ(library->summary(older)->condition, "５Ω 電球");

    dialogs.answerMessages({MessageResult::Yes});
    button("cmdDelete").click();
    EXPECT_FALSE(library->summary(older).has_value());
    EXPECT_EQ(listed(1), QStringList({"10Ω"}));
    EXPECT_EQ(handler().comparison()->runs.size(), 1u);
}

TEST_F(CompareWindowTest, ARunKeptWhileTheWindowIsOpenJoinsTheComparison)
{
    keep(QDateTime(kToday, QTime(9, 0)), 10, 100, QStringLiteral("5Ω"));
    open();
    // The run is kept after open(), yet it is listed and checked without any action in the window.
    keep(QDateTime(kToday, QTime(9, 5)), 9, 200, QStringLiteral("10Ω"));
    EXPECT_EQ(listed(1), QStringList({"10Ω", "5Ω"}));
    EXPECT_EQ(checkedConditions(), QStringList({"10Ω", "5Ω"}));
    EXPECT_EQ(handler().comparison()->legend, QStringList({"10Ω", "5Ω"}));
}

TEST_F(CompareWindowTest, RunsComeFromTheProgramsOwnFilesAndOtherFilesAreNamedWithTheirLine)
{
    // A class's shared folder: two groups' files and one that is not a result file.
    QTemporaryDir shared;
    const CsvFileResult first =
        saveResultCsv(shared.path(), QDateTime(kToday, QTime(10, 0)), *run({}, 10, 100));
    ASSERT_TRUE(first.ok());
    // The rename shows that the condition comes from the current file name, not from the file's
    // contents.
    ASSERT_TRUE(QFile::rename(first.path, shared.filePath(QStringLiteral("1班.csv"))));
    ASSERT_TRUE(saveResultCsv(shared.path(), QDateTime(kToday, QTime(10, 5)), *run({}, 9, 200)).ok());
    {
        QFile other(shared.filePath(QStringLiteral("名簿.csv")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // A header line alone does not make a result file.
        other.write("name,score\r\n");
    }
    open();
    dialogs.answerPaths({shared.path()});
    button("cmdAddFolder").click();

    EXPECT_EQ(library->list().size(), 2u);
    EXPECT_EQ(handler().comparison()->runs.size(), 2u) << "what was added is compared";
    EXPECT_TRUE(status().contains("2")) << status().toStdString();
    ASSERT_FALSE(dialogs.shown().empty());
    const ShownBox& box = dialogs.shown().back();
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_TRUE(box.text.contains("名簿.csv") && box.text.contains("1")) << box.text.toStdString();
    // The condition is the file's name.
    QStringList conditions = listed(1);
    conditions.sort();
    ASSERT_EQ(conditions.size(), 2);
    EXPECT_EQ(conditions[0], "1班");
    EXPECT_TRUE(conditions[1].startsWith("Sample_")) << conditions[1].toStdString();

    // The same file again adds nothing.
    dialogs.answerFiles({{shared.filePath(QStringLiteral("1班.csv"))}});
    button("cmdAddFiles").click();
    EXPECT_EQ(library->list().size(), 2u);
    EXPECT_TRUE(status().contains("すでに")) << status().toStdString();
    EXPECT_EQ(dialogs.shown().back().kind, ShownBox::Kind::OpenFiles);
    EXPECT_EQ(dialogs.shown().back().defaultText, desktop()) << "opens on the save folder";
}

// Each picture save writes one PNG and one PDF, and the second save does not write over the first.
// With one table that makes 2 + 2 + 1 = 5 files and no failure box.
TEST_F(CompareWindowTest, ThePictureAndTheTableGoIntoTheSaveFolderWithoutWritingOver)
{
    keep(QDateTime(kToday, QTime(9, 0)), 10, 100, QStringLiteral("5Ω"));
    keep(QDateTime(kToday, QTime(9, 5)), 9, 200, QStringLiteral("10Ω"));
    open();
    button("cmdSavePicture").click();
    button("cmdSavePicture").click();
    button("cmdSaveTable").click();
    QStringList saved = QDir(desktop()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(saved.size(), 5) << saved.join(' ').toStdString();
    EXPECT_EQ(saved.filter(".png").size(), 2);
    EXPECT_EQ(saved.filter(".pdf").size(), 2);
    EXPECT_EQ(saved.filter(".csv").size(), 1);
    EXPECT_TRUE(dialogs.shown().empty()) << "no failure box";
}

// Every named interactive control must carry Japanese text saying what it is. The graph's
// description must name the runs in its legend.
TEST_F(CompareWindowTest, EveryControlSaysWhatItIsAndTheGraphsTellTheirLegend)
{
    keep(QDateTime(kToday, QTime(9, 0)), 10, 100, QStringLiteral("5Ω"));
    open();
    EXPECT_EQ(form->objectName(), "frmCompare");
    EXPECT_EQ(form->windowTitle(), "くらべる");
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const bool interactive = qobject_cast<QPushButton*>(control) ||
                                 qobject_cast<QAbstractItemView*>(control) ||
                                 qobject_cast<QComboBox*>(control) ||
                                 qobject_cast<QTabWidget*>(control);
        // The form's own controls: headers and tab bars inside them are Qt's.
        if (interactive && !control->objectName().isEmpty() &&
            !control->objectName().startsWith("qt_")) {
            EXPECT_TRUE(test::saysInJapaneseWhatItIs(*control)) << control->objectName().toStdString();
        }
    }
    auto* graph = form->findChild<QWidget*>(QStringLiteral("graphIv"));
    EXPECT_TRUE(graph->accessibleDescription().contains("5Ω")) << graph->accessibleDescription().toStdString();
}

// 1024×768 at 150 % is 683×512 logical pixels. A taskbar leaves 485 rows, and a 16×39 frame leaves
// 667×446 for the window's contents. present() must place the whole window inside the screen's
// available area.
TEST_F(CompareWindowTest, FitsAProjectorAt150PercentAndOpensInsideTheScreen)
{
    keep(QDateTime(kToday, QTime(9, 0)), 10, 100, QStringLiteral("5Ω"));
    CompareWindow& window = open();
    // 1024×768 at 150 %, a taskbar below, a usual frame around the window.
    const QSize room = QSize(683, 485) - QSize(16, 39);
    const QSize least = window.minimumSizeHint();
    EXPECT_LE(least.width(), room.width());
    EXPECT_LE(least.height(), room.height());
    window.present();
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.geometry()));
}

} // namespace
} // namespace pelmora
