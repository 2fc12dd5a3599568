/*
 * Exercises RunLibrary, the SQLite store of finished measurement runs: adding a RunRecord, reading
 * it back as a KeptRun or summary, listing, deleting, editing conditions, and recovering from
 * damaged or newer files. finishedRun builds records with two meter captions, RawFile opens a
 * second connection to inspect the file directly, and ScriptedDialogs records message boxes
 * instead of showing them, so tests assert on what the user would be told. Many tests close one
 * RunLibrary and open another on the same path to check what survives a restart.
 */
#include "measurement/run_library.h"
#include "sample_runs.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace pelmora {
namespace {

using test::ScriptedDialogs;

// The 250 ms part makes the round trip check that startedAt keeps sub-second precision.
const QDateTime kMorning(QDate(2024, 6, 11), QTime(9, 30, 5, 250));

std::unique_ptr<RunRecord> finishedRun(const QDateTime& at, const std::vector<RunInput>& ticks,
                                       const QString& entered = QStringLiteral("3"))
{
    auto record = std::make_unique<RunRecord>();
    record->setCaptions({MeterCaptions{QStringLiteral("電\u3000圧"), QStringLiteral("電\u3000圧 [V]")},
                         MeterCaptions{QStringLiteral("電\u3000流"),
                                       QStringLiteral("電\u3000流 [\u03bcA]")}});
    // remove() changes the string in place, hence the copy: entered keeps "1,000" as typed while
    // the run starts with 1000.0 seconds.
    QString typed = entered;
    record->start(entered, typed.remove(QLatin1Char(',')).toDouble(), at);
    for (const RunInput& tick : ticks)
        record->append(tick);
    record->finish();
    return record;
}

// What a second, independent connection finds in the file.
struct RawFile
{
    explicit RawFile(const QString& path)
    {
        // A named connection keeps this one apart from the library's own; the destructor drops it
        // by that name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawFile() { QSqlDatabase::removeDatabase(name); }

    // Returns an invalid QVariant when the statement fails or yields no row, so toInt() on the
    // result gives 0.
    QVariant scalar(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name));
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

    QString name = QStringLiteral("raw-check");
};

class RunLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }

    QString path() const { return temp.filePath(QStringLiteral("runs.sqlite")); }

    QTemporaryDir temp;
    // Collects every box the library would show; shown() lets tests check there was none or
    // exactly one.
    ScriptedDialogs dialogs;
};

TEST_F(RunLibraryTest, KeepsARunWholeWithItsMissingValues)
{
    // The second and third ticks each leave one value empty, the case checked on the reloaded
    // samples below.
    const auto record = finishedRun(kMorning, {{12.5, 0.25, 3.125f},
                                               {std::nullopt, 0.3, 0.0f},
                                               {12.25, std::nullopt, 0.0f},
                                               {1e-7, 123456.789, 16.12f}},
                                    QStringLiteral("1,000"));
    // The first library closes at the end of this block, so the read below goes through the file
    // alone.
    RunId id = 0;
    {
        RunLibrary library(path(), &dialogs);
        ASSERT_TRUE(library.isOpen()) << library.error().toStdString();
        const auto kept =
            library.add(*record, QStringLiteral("10\u03a9"), QStringLiteral("1班"));
        ASSERT_TRUE(kept) << library.error().toStdString();
        id = *kept;
    }
    // Read back by a library of its own, as after the next start.
    RunLibrary library(path(), &dialogs);
    const std::optional<KeptRun> run = library.load(id);
    ASSERT_TRUE(run);
    const KeptRunSummary& s = run->summary;
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.startedAt, kMorning);
    EXPECT_EQ(s.condition, QStringLiteral("10\u03a9"));
    EXPECT_EQ(s.group, QStringLiteral("1班"));
    EXPECT_EQ(run->enteredTime, QStringLiteral("1,000"));
    EXPECT_EQ(s.measuringTime, 1000.0);
    EXPECT_EQ(s.tickCount, 4);
    EXPECT_EQ(run->captions, record->captions());
    EXPECT_EQ(run->columns.power, record->columnHeaders().power);
    EXPECT_EQ(run->columns.meter2, QStringLiteral("電\u3000流 [\u03bcA]"));
    EXPECT_EQ(s.meanPower, record->meanPower());
    EXPECT_EQ(s.peakPower, record->peakPower());
    EXPECT_EQ(s.energy, record->energySum());
    const ResultTexts& results = record->results();
    EXPECT_EQ(s.timeText, results.time);
    // Four ticks against an entered 1000 seconds: the time text is the tick count.
    EXPECT_EQ(s.timeText, QStringLiteral("4")) << "cut short: as many seconds as ticks";
    EXPECT_EQ(s.meanPowerText, results.average);
    EXPECT_EQ(s.peakPowerText, results.powerMax);
    EXPECT_EQ(s.energyText, results.energy);
    EXPECT_EQ(run->results.average, results.average);
    ASSERT_EQ(run->samples.size(), record->samples().size());
    for (std::size_t i = 0; i < run->samples.size(); ++i) {
        SCOPED_TRACE(i);
        const RunSample& was = record->samples()[i];
        const RunSample& is = run->samples[i];
        EXPECT_EQ(is.values.meter1, was.values.meter1);
        EXPECT_EQ(is.values.meter2, was.values.meter2);
        EXPECT_EQ(is.values.power, was.values.power);
        EXPECT_EQ(is.meter1Text, was.meter1Text);
        EXPECT_EQ(is.meter2Text, was.meter2Text);
        EXPECT_EQ(is.powerText, was.powerText);
    }
    EXPECT_FALSE(run->samples[1].values.meter1) << "a silent meter stays without a value";
    EXPECT_TRUE(run->samples[1].meter1Text.isEmpty());
    // Neither adding nor loading showed any message.
    EXPECT_TRUE(dialogs.shown().empty());

    // Without a group, or a start time, the run is kept all the same.
    const auto plain = finishedRun({}, {{1.0, 2.0, 2.0f}});
    const auto plainId = library.add(*plain);
    ASSERT_TRUE(plainId);
    const auto plainSummary = library.summary(*plainId);
    ASSERT_TRUE(plainSummary);
    EXPECT_TRUE(plainSummary->group.isEmpty());
    EXPECT_FALSE(plainSummary->startedAt.isValid());

    RunRecord unfinished;
    unfinished.start(QStringLiteral("5"), 5, kMorning);
    unfinished.append({1.0, 1.0, 1.0f});
    // add gives an empty optional for a run that was started but never finished.
    EXPECT_FALSE(library.add(unfinished)) << "only a run that ended is kept";
}

TEST_F(RunLibraryTest, ListsTheNewestStartFirst)
{
    RunLibrary library(path(), &dialogs);
    QSignalSpy added(&library, &RunLibrary::runAdded);
    // value_or(-1) turns a failed add into id -1, which then shows up in the order comparison.
    auto keep = [&](const QDateTime& at) {
        const auto record = finishedRun(at, {{1.0, 1.0, 1.0f}});
        return library.add(*record).value_or(-1);
    };
    const RunId noon = keep(kMorning.addSecs(3 * 3600));
    const RunId unknown = keep({});
    const RunId morning = keep(kMorning);
    // Imported later, measured earlier.
    const RunId yesterday = keep(kMorning.addDays(-1));
    const RunId noonAgain = keep(kMorning.addSecs(3 * 3600));
    const RunId evening = keep(kMorning.addSecs(9 * 3600));

    std::vector<RunId> order;
    for (const KeptRunSummary& s : library.list())
        order.push_back(s.id);
    // Newest start first; of the two runs started at noon the one added later comes first, and the
    // run without a start time comes last.
    EXPECT_EQ(order, (std::vector<RunId>{evening, noonAgain, noon, morning, yesterday, unknown}));
    EXPECT_EQ(added.count(), 6);
}

TEST_F(RunLibraryTest, DeletesARunAndEditsAConditionForGood)
{
    RunId kept = 0, gone = 0;
    {
        RunLibrary library(path(), &dialogs);
        const auto first = finishedRun(kMorning, {{1.0, 1.0, 1.0f}, {2.0, 2.0, 4.0f}});
        const auto second = finishedRun(kMorning.addSecs(60), {{3.0, 1.0, 3.0f}});
        kept = library.add(*first, QStringLiteral("LED")).value_or(-1);
        gone = library.add(*second).value_or(-1);
        // The spies are made after the adds, so they count only the remove and the condition edit.
        QSignalSpy removed(&library, &RunLibrary::runRemoved);
        QSignalSpy renamed(&library, &RunLibrary::conditionChanged);

        EXPECT_TRUE(library.remove(gone));
        // A second remove of the same id fails and raises no second runRemoved.
        EXPECT_FALSE(library.remove(gone)) << "already gone";
        EXPECT_TRUE(library.setCondition(kept, QStringLiteral("速く回す")));
        EXPECT_FALSE(library.setCondition(gone, QStringLiteral("x")));
        EXPECT_EQ(removed.count(), 1);
        ASSERT_EQ(renamed.count(), 1);
        // The signal's second argument carries the new condition text.
        EXPECT_EQ(renamed[0][1].toString(), QStringLiteral("速く回す"));
    }
    RunLibrary library(path(), &dialogs);
    const auto runs = library.list();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, kept);
    EXPECT_EQ(runs[0].condition, QStringLiteral("速く回す"));
    EXPECT_FALSE(library.load(gone));
    EXPECT_EQ(library.load(kept)->samples.size(), 2u);
    RawFile raw(path());
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM ticks")).toInt(), 1)
        << "the deleted run's ticks went with it";
}

TEST_F(RunLibraryTest, KeepsASchemaVersionInAWriteAheadLog)
{
    {
        RunLibrary library(path(), &dialogs);
        ASSERT_TRUE(library.isOpen());
        RawFile raw(path());
        // The version stamp is kSchemaVersion and SQLite reports "wal" as the journal mode.
        EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(),
                  RunLibrary::kSchemaVersion);
        EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                  QStringLiteral("wal"));
    }

    // A library of a later version is not this program's to change: left as it is.
    {
        RawFile raw(path());
        // Stamps user_version 2 through the raw connection, which the library below refuses as a
        // later version.
        raw.scalar(QStringLiteral("PRAGMA user_version = 2"));
    }
    RunLibrary later(path(), &dialogs);
    EXPECT_FALSE(later.isOpen());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("新しい版")));
    // A refused file is not put aside: no *.damaged-* file appears, unlike with damage.
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files),
              QStringList());
    const auto record = finishedRun(kMorning, {{1.0, 1.0, 1.0f}});
    // While not open, add fails and list is empty.
    EXPECT_FALSE(later.add(*record));
    EXPECT_TRUE(later.list().empty());
}

// Overwrites the file from `offset` on with bytes that are no page of a library.
void spoil(const QString& path, qint64 offset, qint64 length)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    // Overwrites length bytes with one repeated byte; the file keeps its size unless the range
    // runs past its end.
    file.write(QByteArray(length, '\x5a'));
}

TEST_F(RunLibraryTest, PutsADamagedLibraryAsideAndStartsANewOne)
{
    // Accepts the base name, "damaged-", eight digits, a dash, six digits, an optional dash and
    // number, then ".sqlite".
    const QRegularExpression asideName(
        QStringLiteral("^runs\\.damaged-\\d{8}-\\d{6}(-\\d+)?\\.sqlite$"));
    enum class Damage { Garbage, TablePages, TickPages };
    for (const Damage damage : {Damage::Garbage, Damage::TablePages, Damage::TickPages}) {
        SCOPED_TRACE(static_cast<int>(damage));
        QDir folder(temp.path());
        // Emptying the folder, logs included, lets each case start from nothing.
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
        dialogs.clear();
        RunId longRun = 0;
        if (damage == Damage::Garbage) {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Text repeated 300 times, so the file is no library from its first byte on.
            file.write(QByteArray("Sample_2024611.csv,測定時間: 30秒\r\n").repeated(300));
            // A log left beside it belongs to it: the new library must not read it.
            QFile log(path() + QStringLiteral("-wal"));
            ASSERT_TRUE(log.open(QIODevice::WriteOnly));
            log.write(QByteArray(4096, '\x01'));
        } else {
            // No dialogs are passed: this library only fills the file.
            RunLibrary library(path());
            RunRecord record;
            test::recordSampleRun(record, 3000, kMorning);
            longRun = library.add(record).value_or(-1);
        }
        if (damage == Damage::TablePages)
            spoil(path(), 4096, 4096); // the second page: the runs table's
        if (damage == Damage::TickPages)
            spoil(path(), 8 * 4096, 16 * 4096);
        QFile before(path());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // Kept so the set-aside file can be compared byte for byte.
        const QByteArray damagedBytes = before.readAll();
        before.close();

        RunLibrary library(path(), &dialogs);
        // With tick damage the library opens and lists normally; the warning appears only when
        // load reads the ticks.
        if (damage == Damage::TickPages) {
            // The runs themselves read well; the damage shows when a run's ticks are read.
            EXPECT_TRUE(dialogs.shown().empty());
            EXPECT_EQ(library.list().size(), 1u);
            EXPECT_FALSE(library.load(longRun));
        }

        // From here on every case has exactly one warning, whether raised at open or at load.
        ASSERT_EQ(dialogs.shown().size(), 1u) << "one message";
        const test::ShownBox& box = dialogs.shown()[0];
        EXPECT_EQ(box.icon, MessageIcon::Warning);
        EXPECT_TRUE(box.text.contains(QStringLiteral("壊れていて読めませんでした")))
            << box.text.toStdString();
        // The message shows the aside path in the platform's native separators.
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(library.damagedPath())));
        const QFileInfo aside(library.damagedPath());
        EXPECT_TRUE(asideName.match(aside.fileName()).hasMatch()) << aside.fileName().toStdString();
        QFile kept(aside.filePath());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damagedBytes) << "put aside as it was";

        // A new, empty library in its place, which keeps runs again.
        ASSERT_TRUE(library.isOpen());
        EXPECT_TRUE(library.list().empty());
        const auto record = finishedRun(kMorning, {{1.0, 1.0, 1.0f}});
        const auto id = library.add(*record);
        ASSERT_TRUE(id);
        EXPECT_TRUE(library.load(*id));
        // Adding and loading on the new file shows no further message.
        EXPECT_EQ(dialogs.shown().size(), 1u);
    }
}

TEST_F(RunLibraryTest, ACrashWhileSavingLosesNoRunKeptBefore)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The writer's path is given by a compile-time macro; its stderr is passed through to the test
    // output.
    writer.start(QStringLiteral(PELMORA_RUN_LIBRARY_WRITER), {path()});
    ASSERT_TRUE(writer.waitForStarted());
    QStringList said;
    // Reads lines until three words have arrived or 60 s pass without output.
    while (said.size() < 3 && writer.waitForReadyRead(60000))
        while (writer.canReadLine())
            said << QString::fromLatin1(writer.readLine()).trimmed();
    ASSERT_GE(said.size(), 3) << "the writer kept three runs";
    // The writer went straight on to the next run: it dies in the middle of saving it.
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished());
    // Picks up any lines that were buffered before the kill.
    while (writer.canReadLine())
        said << QString::fromLatin1(writer.readLine()).trimmed();

    RunLibrary library(path(), &dialogs);
    ASSERT_TRUE(library.isOpen());
    EXPECT_TRUE(dialogs.shown().empty());
    const auto runs = library.list();
    // The last run may have been kept just before the kill cut its word short.
    ASSERT_GE(runs.size(), static_cast<std::size_t>(said.size()));
    // Example: three words read means three or four runs in the file.
    ASSERT_LE(runs.size(), static_cast<std::size_t>(said.size()) + 1);
    RunRecord expected;
    // Each loaded run is compared with a sample run built the same way the writer is expected to
    // build its runs.
    test::recordSampleRun(expected, kLongestRun, {});
    for (const QString& word : said)
        EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const KeptRunSummary& s) {
            return word == QStringLiteral("kept %1").arg(s.id);
        })) << word.toStdString();
    for (const KeptRunSummary& s : runs) {
        SCOPED_TRACE(s.id);
        // Every run there is whole: no half of the one being saved.
        const std::optional<KeptRun> run = library.load(s.id);
        ASSERT_TRUE(run);
        ASSERT_EQ(run->samples.size(), expected.samples().size());
        EXPECT_EQ(run->samples.back().values.meter1, expected.samples().back().values.meter1);
        // The seventh sample of that sample run has no meter1 value, and the reload must keep it
        // empty.
        EXPECT_EQ(run->samples[6].values.meter1, std::nullopt);
        EXPECT_EQ(s.energyText, expected.results().energy);
    }
    // And it goes on keeping runs.
    const auto record = finishedRun(kMorning, {{1.0, 1.0, 1.0f}});
    EXPECT_TRUE(library.add(*record));
}

} // namespace
} // namespace pelmora
