/*
 * Tests how a RunKeeper mirrors a RunRecord into a recovery file while a run goes on, and how
 * offerUnfinishedRun handles that file at the next start. On the next start it asks through
 * scripted dialogs, then saves a Shift_JIS CSV to the SaveFolder or deletes the file. It also sets
 * damaged records aside and skips records already dealt with. Each test gets a fresh temporary
 * folder holding the state path and a Desktop folder. SaveFolder reads the desktop through a
 * lambda, so a test can redirect it. Injected FileRemover lambdas stand in for a record that
 * another process holds open.
 */
#include "measurement/run_keeper.h"
#include "measurement/run_record.h"
#include "measurement/save_folder.h"
#include "refused_desktop.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace pelmora {
namespace {

using test::ScriptedDialogs;

// The expected question text; it names the three seconds that threeTicks records.
const QString kQuestion = QStringLiteral("前回の測定が途中で終了しました。記録された 3 秒分の"
                                         "データをデスクトップに保存しますか?");
// The fixed clock passed to offerUnfinishedRun. The CSV's name and its measurement date come from
// it, not from the record's own start time, which threeTicks takes from the real clock.
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 1, 2));

// Returns an empty array when the file cannot be opened, so a comparison fails instead of the test
// stopping.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Keeper : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString path;
    QString desktop;
    RunRecord record;
    ScriptedDialogs dialogs;
    // Declared after folder so that folder exists when this initializer runs. The lambda captures
    // this, so a later change to desktop takes effect. The settings file lives in the state
    // folder, where a second SaveFolder on the same file sees the folder chosen.
    SaveFolder saveFolder{[this] { return desktop; }, folder.filePath("state/settings.ini")};

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The state folder is not created here. A test that writes the record by hand creates it
        // first.
        path = folder.filePath("state/unfinished-run.txt");
        desktop = folder.filePath("Desktop");
        // The desktop must exist for a save to succeed; tests remove it to make a save fail.
        QDir().mkpath(desktop);
    }

    // A run of "20" seconds cut short after three ticks.
    void threeTicks()
    {
        // Clearing first drops the previous run, which also deletes its recovery file.
        record.clear();
        record.start("20", 20, QDateTime::currentDateTime());
        record.append({12.5, 1.2, 15.0f});
        record.append({12.4, 1.3, 16.12f});
        // With 15 and 16.12 before it, this tick makes the energy 15 + 16.12 - 1 = 30.12 and the
        // mean 30.12 / 3 = 10.04. The peak stays 16.12, as the CSV lines below expect.
        record.append({0, 0, -1.0f});
    }
    QStringList desktopFiles() const { return QDir(desktop).entryList(QDir::Files); }
};

TEST_F(Keeper, FollowsTheRecordAndLetsGoOnceTheResultsAreShown)
{
    RunKeeper keeper(record, path);
    record.setCaptions(
        {MeterCaptions{"電　圧", "電　圧 [V]"}, MeterCaptions{"電　流", "電　流 [A]"}});
    record.clear();
    record.start("20", 20, QDateTime::currentDateTime());
    // The file appears only with the first appended tick.
    EXPECT_FALSE(QFile::exists(path)) << "nothing before the first tick";
    record.append({12.5, 1.2, 15.0f});
    ASSERT_TRUE(QFile::exists(path));
    record.append({12.4, 1.3, 16.12f});

    // checkRecoveryFile parses the file back into its own RunRecord. The checks below therefore
    // show what survives the round trip: the entered time, the captions, the sample texts and the
    // start time.
    const RecoveryCheck check = checkRecoveryFile(path);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found);
    const RunRecord& run = *check.run;
    EXPECT_EQ(run.enteredTime(), "20");
    EXPECT_EQ(run.columnHeaders().meter1, "電　圧 [V]");
    ASSERT_EQ(run.tickCount(), 2);
    EXPECT_EQ(run.sample(1).powerText, "16.12");
    EXPECT_EQ(run.sample(1).meter1Text, "12.4");
    EXPECT_EQ(run.sample(1).meter2Text, "1.3");
    EXPECT_EQ(run.startedAt(), record.startedAt()) << "the moment the run was accepted";

    // Finishing alone keeps the file; only resultsShown removes it.
    record.finish();
    EXPECT_TRUE(QFile::exists(path)) << "kept until the results are on the screen";
    keeper.resultsShown();
    EXPECT_FALSE(QFile::exists(path));

    // A new run starts a new record; starting again drops it.
    threeTicks();
    EXPECT_EQ(checkRecoveryFile(path).run->tickCount(), 3);
    record.clear();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Keeper, RecordLeftBehindIsSavedOnYesAsTheUsualFile)
{
    {
        RunKeeper keeper(record, path);
        threeTicks();
    }
    // KeepRun is called with each run that is actually saved; the No case below shows it is
    // skipped otherwise.
    std::vector<QString> kept; // the energy of each run kept in the library
    // No answer is scripted here, yet the file is saved, which matches the box's default button,
    // Yes.
    offerUnfinishedRun(dialogs, path, saveFolder, kNow, removeFile,
                       [&kept](const RunRecord& run) { kept.push_back(run.results().energy); });

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(kept, std::vector<QString>{"30.12"}) << "the run saved is kept in the library too";
    const test::ShownBox& box = dialogs.shown()[0];
    EXPECT_EQ(box.text, kQuestion);
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_EQ(box.defaultButton, MessageResult::Yes);
    EXPECT_FALSE(QFile::exists(path));
    // The name is built from kNow's date followed by the hour, minute and second without zero
    // padding.
    ASSERT_EQ(desktopFiles(), QStringList({"Sample_20261214812.csv"}));
    QStringDecoder shiftJis("Shift_JIS");
    // Lines end in CRLF, so the final CRLF leaves an empty last element.
    const QStringList lines =
        QString(shiftJis(readAll(desktop + "/Sample_20261214812.csv"))).split("\r\n");
    // This record has no captions set, so both meter columns read "No Data". Each row holds the
    // tick number from 1, then power, meter 1 and meter 2.
    EXPECT_EQ(lines, QStringList({"測定日: 2026/12/14", "測定時間: 3秒", "平均電力値: 10.04W",
                                  "最大瞬間電力値: 16.12W", "積算電力値: 30.12J",
                                  "時　間 [s],電　力 [W],No Data,No Data", "1,15,12.5,1.2",
                                  "2,16.12,12.4,1.3", "3,-1,0,0", ""}));
}

TEST_F(Keeper, NoDeletesTheRecordAndAFailedSaveKeepsIt)
{
    {
        RunKeeper keeper(record, path);
        threeTicks();
    }
    // Without its folder the save fails, and an error box follows the question.
    QDir(desktop).removeRecursively();
    int kept = 0;
    const KeepRun keep = [&kept](const RunRecord&) { ++kept; };
    // Yes to the question, then Ok to the error box.
    dialogs.answerMessages({MessageResult::Yes, MessageResult::Ok});
    offerUnfinishedRun(dialogs, path, saveFolder, kNow, removeFile, keep);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].icon, MessageIcon::Error);
    EXPECT_TRUE(QFile::exists(path)) << "offered again at the next start";

    dialogs.clear();
    dialogs.answerMessages({MessageResult::No});
    // No deletes the record, saves nothing and does not call keep.
    offerUnfinishedRun(dialogs, path, saveFolder, kNow, removeFile, keep);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, kQuestion);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QDir(desktop).exists()) << "nothing was saved";
    EXPECT_EQ(kept, 0) << "a run not saved, nor let go for good, is not kept either";

    dialogs.clear();
    // The overload without remover or keep; the record is already gone, so nothing is shown.
    offerUnfinishedRun(dialogs, path, saveFolder, kNow);
    EXPECT_TRUE(dialogs.shown().empty()) << "no record, no question";
}

// A virus scanner or a backup may hold the record open at the moment it is to go: it stays,
// marked finished, and a run dealt with is never offered again.
TEST_F(Keeper, ARecordThatCannotBeRemovedAtTheEndOfARunIsNeverOffered)
{
    bool held = true;
    // While held is true every removal fails, as for a file that another process holds open.
    const FileRemover remover = [&held](const QString& p) { return !held && QFile::remove(p); };
    RunKeeper keeper(record, path, nullptr, remover);
    threeTicks();
    record.finish();
    keeper.resultsShown();
    ASSERT_TRUE(QFile::exists(path));
    // A record that cannot be removed is marked finished with a last line instead, and
    // offerUnfinishedRun skips such a record.
    EXPECT_TRUE(readAll(path).endsWith("\nfinished\n"));
    offerUnfinishedRun(dialogs, path, saveFolder, kNow, remover);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(QFile::exists(path)) << "still held";

    // The next run writes its own record over it; a new start drops that one the same way.
    threeTicks();
    // The next run writes over the finished record.
    EXPECT_EQ(checkRecoveryFile(path, remover).run->tickCount(), 3);
    record.clear();
    // After clear the record is still held, yet it is reported as None rather than Found.
    EXPECT_EQ(checkRecoveryFile(path, remover).status, RecoveryCheck::Status::None);

    held = false;
    // Once removal works, the leftover record goes silently and nothing is saved.
    offerUnfinishedRun(dialogs, path, saveFolder, kNow, remover);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(QFile::exists(path)) << "gone once it can go";
    EXPECT_TRUE(desktopFiles().isEmpty());
}

TEST_F(Keeper, ARecoveredRunDealtWithWhileItsRecordIsHeldIsNotOfferedAgain)
{
    // Every removal fails throughout this test.
    const FileRemover held = [](const QString&) { return false; };
    for (const MessageResult answer : {MessageResult::Yes, MessageResult::No}) {
        SCOPED_TRACE(answer == MessageResult::Yes ? "saved" : "not saved");
        QDir(desktop).removeRecursively();
        QDir().mkpath(desktop);
        {
            RunKeeper keeper(record, path);
            threeTicks();
        }
        // Killed while it wrote its fourth tick.
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::Append));
        cut.write("4,12");
        cut.close();

        dialogs.clear();
        dialogs.answerMessages({answer});
        offerUnfinishedRun(dialogs, path, saveFolder, kNow, held);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, kQuestion);
        EXPECT_TRUE(QFile::exists(path));

        dialogs.clear();
        // The first answer was recorded in the file it could not remove, so the second offer asks
        // nothing and saves nothing more.
        offerUnfinishedRun(dialogs, path, saveFolder, kNow, held);
        EXPECT_TRUE(dialogs.shown().empty()) << "asked once";
        EXPECT_EQ(desktopFiles().size(), answer == MessageResult::Yes ? 1 : 0) << "saved once";

        // With the default remover the dealt-with record is finally removed, again without a
        // question.
        offerUnfinishedRun(dialogs, path, saveFolder, kNow);
        EXPECT_TRUE(dialogs.shown().empty());
        EXPECT_FALSE(QFile::exists(path));
    }
}

// A desktop that refuses every new file, even an administrator's: the question's answer is
// not lost. The box says what failed, and the place chosen instead gets the same file and
// becomes the save folder, also for the next start.
TEST_F(Keeper, ARefusedSaveGoesWhereTheUserChoosesAndThatPlaceIsKept)
{
    {
        RunKeeper keeper(record, path);
        threeTicks();
    }
    const QString usb = folder.filePath("USB");
    QDir().mkpath(usb);
    // A folder that refuses new files, so the save to it fails.
    desktop = QStringLiteral("/sys");
    // Yes to the question, then SaveElsewhere on the refusal box; the save dialog then returns the
    // path scripted next.
    dialogs.answerMessages({MessageResult::Yes, MessageResult::SaveElsewhere});
    // The typed file name is not used: the file keeps its own name in the chosen folder.
    dialogs.answerPaths({usb + "/any name the user typed.csv"});
    offerUnfinishedRun(dialogs, path, saveFolder, kNow);

    ASSERT_EQ(dialogs.shown().size(), 3u);
    const test::ShownBox& refused = dialogs.shown()[1];
    EXPECT_EQ(refused.buttons, MessageButtons::OkSaveElsewhere);
    EXPECT_TRUE(refused.text.contains(test::kRefusedOrReadOnly)) << refused.text.toStdString();
    EXPECT_FALSE(refused.text.contains("Pelmora.exe")) << "no Windows causes on Linux";
    EXPECT_EQ(dialogs.shown()[2].kind, test::ShownBox::Kind::SaveFile);
    // The save dialog opens at the refused folder, on the file's own name.
    EXPECT_EQ(dialogs.shown()[2].defaultText, "/sys/Sample_20261214812.csv")
        << "opened on the file's own name";
    EXPECT_EQ(QDir(usb).entryList(QDir::Files), QStringList({"Sample_20261214812.csv"}));
    EXPECT_FALSE(QFile::exists(path));

    // The same bytes as a save to the desktop would have written.
    desktop = folder.filePath("Desktop");
    {
        RunKeeper keeper(record, path);
        threeTicks();
    }
    // A separate settings file keeps this SaveFolder on the desktop, so the two saves can be
    // compared byte for byte.
    SaveFolder atDesktop([this] { return desktop; }, folder.filePath("other.ini"));
    dialogs.clear();
    offerUnfinishedRun(dialogs, path, atDesktop, kNow);
    EXPECT_EQ(readAll(usb + "/Sample_20261214812.csv"),
              readAll(desktop + "/Sample_20261214812.csv"));

    // The next start asks about the folder chosen.
    SaveFolder nextStart([this] { return desktop; }, folder.filePath("state/settings.ini"));
    EXPECT_EQ(nextStart.folder(), usb);
    EXPECT_FALSE(nextStart.isDesktop());
    {
        RunKeeper keeper(record, path);
        threeTicks();
    }
    dialogs.clear();
    dialogs.answerMessages({MessageResult::No});
    offerUnfinishedRun(dialogs, path, nextStart, kNow);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("「" + QDir::toNativeSeparators(usb) + "」に"));
    // Both objects share the settings file, so switching back to the desktop here is also seen by
    // saveFolder.
    nextStart.useDesktop();
    EXPECT_EQ(saveFolder.folder(), desktop);
}

TEST_F(Keeper, DamagedOrEmptyRecordsNeverStopTheStart)
{
    QDir().mkpath(folder.filePath("state"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Nine bytes that do not parse as a record.
    damaged.write("\x00\x01garbage", 9);
    damaged.close();

    offerUnfinishedRun(dialogs, path, saveFolder, kNow);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // A damaged record gets a warning. It is moved aside within the state folder rather than
    // deleted, and the box names the moved file.
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(folder.filePath("state")).entryList(QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(aside.front())) << "says where it is";
    EXPECT_TRUE(desktopFiles().isEmpty());

    // A run stopped before its first tick left only its header: nothing to ask about.
    RecoveryFile header(path);
    record.start("20", 20, kNow);
    ASSERT_TRUE(header.begin(record));
    dialogs.clear();
    offerUnfinishedRun(dialogs, path, saveFolder, kNow);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace pelmora
