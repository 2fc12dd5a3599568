/*
 * Keeps finished runs in an SQLite file through a connection of its own: each run is one row of
 * the runs table plus one packed value holding all its ticks in the ticks table. The constructor
 * opens the file through start(). That either uses the file, reports it unusable, or, when SQLite
 * reports damage, moves it aside with putAside() and opens a fresh file in its place. Every
 * reading or writing method first checks open_ and hands any failed statement to failed(), which
 * may start anew the same way; add() then tries its insert once more in the new file. error_ holds
 * the last failure's text and each success clears it.
 */
#include "measurement/run_library.h"

#include "platform/dialogs.h"
#include "platform/state_folder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>
#include <atomic>
#include <bit>

namespace pelmora {
namespace {

// SQLite's own result codes, of which only the primary part matters here.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Masks the native code to its low byte, the primary result code, so extended codes count too:
// 267, which is 11 plus 256, masks to 11 and counts as damage. A native code that does not read as
// a number never counts.
bool isDamage(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

QString describe(const QSqlError& error)
{
    return error.text().trimmed();
}

// Every library object has a connection of its own, so that two of them (the program's and a
// test's, or a window's own) never share one.
QString newConnectionName()
{
    // Qt keys connections by name, and adding one under a name already in use replaces that one.
    // This process-wide counter therefore gives the names pelmora-runs-1, pelmora-runs-2 and so
    // on.
    static std::atomic<quint64> next{0};
    return QStringLiteral("pelmora-runs-%1").arg(++next);
}

// The schema statements and kSchemaVersion have to change together; this assertion stops them from
// drifting apart.
static_assert(RunLibrary::kSchemaVersion == 1, "the schema below is version 1");
// Runs, and their ticks in one value per run (see encodeTicks): a 32767-tick run goes in with
// one statement, where a row per tick would take longer than the end of a run may. The
// numbers are kept exactly as the record held them (single precision figures widen to REAL
// without loss), the texts as the run showed them.
constexpr const char* kSchema[] = {
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY,"
    " started_ms INTEGER,"
    " entered_time TEXT NOT NULL,"
    " measuring_time REAL NOT NULL,"
    " time_text TEXT NOT NULL,"
    " condition TEXT NOT NULL DEFAULT '',"
    " group_name TEXT,"
    " meter1_name TEXT NOT NULL, meter1_axis TEXT NOT NULL,"
    " meter2_name TEXT NOT NULL, meter2_axis TEXT NOT NULL,"
    " power_column TEXT NOT NULL, meter1_column TEXT NOT NULL, meter2_column TEXT NOT NULL,"
    " tick_count INTEGER NOT NULL,"
    " mean_power REAL NOT NULL, mean_power_text TEXT NOT NULL,"
    " peak_power REAL NOT NULL, peak_power_text TEXT NOT NULL,"
    " energy REAL NOT NULL, energy_text TEXT NOT NULL)",
    "CREATE TABLE ticks ("
    " run_id INTEGER PRIMARY KEY REFERENCES runs(id),"
    " samples BLOB NOT NULL)",
    "PRAGMA user_version = 1",
};

// One tick in the ticks value: a byte saying which meters have a value (1: meter 1, 2: meter
// 2), meter 1's and meter 2's value (IEEE doubles, 0 without a value) and the power (an IEEE
// single), all little-endian.
constexpr qsizetype kTickBytes = 1 + 8 + 8 + 4;
// The only two flag bits: decodeTicks refuses a whole value in which any tick's byte has another
// bit set.
constexpr quint8 kMeter1Present = 1;
constexpr quint8 kMeter2Present = 2;

// Lays the samples end to end, kTickBytes each, so 3 ticks give 63 bytes. bit_cast keeps every
// number's exact bits, and a missing meter's slot is written as 0 with its flag bit clear.
QByteArray encodeTicks(const std::vector<RunSample>& samples)
{
    QByteArray bytes(static_cast<qsizetype>(samples.size()) * kTickBytes, Qt::Uninitialized);
    char* at = bytes.data();
    for (const RunSample& sample : samples) {
        const RunInput& v = sample.values;
        *at++ = static_cast<char>((v.meter1 ? kMeter1Present : 0) | (v.meter2 ? kMeter2Present : 0));
        qToLittleEndian(std::bit_cast<quint64>(v.meter1.value_or(0.0)), at);
        qToLittleEndian(std::bit_cast<quint64>(v.meter2.value_or(0.0)), at + 8);
        qToLittleEndian(std::bit_cast<quint32>(v.power), at + 16);
        // The flag byte was passed by the post-increment above, so these 20 bytes complete the 21
        // of one tick.
        at += 20;
    }
    return bytes;
}

// The samples of a ticks value, or nothing when it is not one of `count` ticks.
std::optional<std::vector<RunSample>> decodeTicks(const QByteArray& bytes, int count)
{
    // The size must match exactly: 63 bytes decode as 3 ticks only when the run's row says
    // tick_count 3; any other count refuses the value whole.
    if (count < 0 || bytes.size() != count * kTickBytes)
        return std::nullopt;
    std::vector<RunSample> samples;
    samples.reserve(static_cast<std::size_t>(count));
    const char* at = bytes.constData();
    for (int i = 0; i < count; ++i, at += kTickBytes) {
        const auto present = static_cast<quint8>(*at);
        if ((present & ~(kMeter1Present | kMeter2Present)) != 0)
            return std::nullopt;
        RunInput input;
        // Offsets 1, 9 and 17 follow the layout. A meter whose flag is clear gets no value,
        // whatever its eight bytes hold.
        input.meter1 = present & kMeter1Present
                           ? std::optional<double>(std::bit_cast<double>(qFromLittleEndian<quint64>(at + 1)))
                           : std::nullopt;
        input.meter2 = present & kMeter2Present
                           ? std::optional<double>(std::bit_cast<double>(qFromLittleEndian<quint64>(at + 9)))
                           : std::nullopt;
        input.power = std::bit_cast<float>(qFromLittleEndian<quint32>(at + 17));
        // runSample rebuilds each tick's texts from its values, so the texts never have to be
        // stored.
        samples.push_back(runSample(input));
    }
    return samples;
}

// summaryAt reads these thirteen columns by position, 0 to 12, and load's own columns follow from
// 13. The order here, in summaryAt and in load must stay in step.
constexpr const char* kSummaryColumns =
    "id, started_ms, condition, group_name, time_text, measuring_time, mean_power_text,"
    " mean_power, peak_power_text, peak_power, energy_text, energy, tick_count";

KeptRunSummary summaryAt(const QSqlQuery& query)
{
    KeptRunSummary s;
    s.id = query.value(0).toLongLong();
    // A NULL started_ms leaves startedAt invalid.
    if (!query.isNull(1))
        s.startedAt = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong());
    s.condition = query.value(2).toString();
    s.group = query.value(3).toString();
    s.timeText = query.value(4).toString();
    s.measuringTime = query.value(5).toDouble();
    s.meanPowerText = query.value(6).toString();
    // Narrowing back is exact, since every one of these values was a float widened to REAL.
    s.meanPower = static_cast<float>(query.value(7).toDouble());
    s.peakPowerText = query.value(8).toString();
    s.peakPower = static_cast<float>(query.value(9).toDouble());
    s.energyText = query.value(10).toString();
    s.energy = static_cast<float>(query.value(11).toDouble());
    s.tickCount = query.value(12).toInt();
    return s;
}

// A text for a NOT NULL column: a null QString would bind as NULL.
QVariant text(const QString& value)
{
    // Only a null text is replaced by an empty one; an empty but non-null text passes through as
    // it is.
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

} // namespace

QString RunLibrary::defaultPath()
{
    const QString folder = stateFolder();
    // Empty when there is no state folder, in which case the constructor opens nothing.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("runs.sqlite"));
}

RunLibrary::RunLibrary(const QString& path, Dialogs* dialogs, QObject* parent)
    : QObject(parent), path_(path), connection_(newConnectionName()), dialogs_(dialogs)
{
    // Without a path no connection is added and open_ stays false, so every later call returns
    // nothing or false.
    if (path_.isEmpty()) {
        error_ = tr("測定の記録を置くフォルダーがありません。");
        return;
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path_);
    start();
}

RunLibrary::~RunLibrary()
{
    // Closing the last connection writes the log back into the file and removes it.
    db_.close();
    // The handle is dropped before removeDatabase, because Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

void RunLibrary::start()
{
    const Opened opened = openFile();
    // Damage goes to startAnew, which tells the user itself. Only a plain failure is reported
    // here, with error_ and the path.
    if (opened == Opened::Damaged) {
        startAnew();
        return;
    }
    open_ = opened == Opened::Ok;
    if (!open_ && dialogs_ != nullptr)
        dialogs_->messageBox(tr("測定の記録を開けませんでした。今回の測定は記録に残りません。\n"
                                "%1\n%2")
                                 .arg(error_, QDir::toNativeSeparators(path_)),
                             tr("測定の記録"), MessageIcon::Warning);
}

void RunLibrary::startAnew()
{
    putAside();
    // A new file is tried only when the damaged one was moved away; otherwise the library stays
    // closed rather than reopen the damaged file.
    open_ = !damagedPath_.isEmpty() && openFile() == Opened::Ok;
    if (dialogs_ == nullptr)
        return;
    // Three outcomes are told apart: the file could not be moved; it was moved and a new library
    // opened; or it was moved but the new one failed too.
    if (damagedPath_.isEmpty())
        dialogs_->messageBox(
            tr("保存してある測定の記録が壊れていて読めませんでした。別の名前にすることも"
               "できなかったので、今回の測定は記録に残りません。\n%1")
                .arg(QDir::toNativeSeparators(path_)),
            tr("測定の記録"), MessageIcon::Warning);
    else
        dialogs_->messageBox(
            (open_ ? tr("保存してある測定の記録が壊れていて読めませんでした。"
                        "記録を新しく始めます。")
                   : tr("保存してある測定の記録が壊れていて読めませんでした。"
                        "新しい記録も始められないので、今回の測定は記録に残りません。")) +
                tr("\n壊れた記録は「%1」として残してあります。")
                    .arg(QDir::toNativeSeparators(damagedPath_)),
            tr("測定の記録"), MessageIcon::Warning);
}

RunLibrary::Opened RunLibrary::openFile()
{
    // The handle is invalid when the QSQLITE driver could not be loaded.
    if (!db_.isValid()) {
        error_ = tr("SQLiteのドライバーがありません。");
        return Opened::Failed;
    }
    // Makes the parent folder. If that cannot be done, the open below fails and reports it.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Records the error's text, sorts it into damage or plain failure, and closes the connection
    // so that putAside can rename the file.
    auto failure = [this](const QSqlError& error) {
        error_ = describe(error);
        const Opened opened = isDamage(error) ? Opened::Damaged : Opened::Failed;
        db_.close();
        return opened;
    };
    if (!db_.open())
        return failure(db_.lastError());

    int version = 0;
    {
        QSqlQuery query(db_);
        // Reading the version reads the file's first page: a file that is no library fails
        // here.
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return failure(query.lastError());
        version = query.value(0).toInt();
    }
    if (version > kSchemaVersion) {
        // A later program's library: kept as it is, for that program.
        error_ = tr("この記録は新しい版のPelmoraで作られたもので、この版では使えません。");
        db_.close();
        return Opened::Failed;
    }
    {
        QSqlQuery query(db_);
        // With the write-ahead log, a save killed midway leaves the file as it was before that
        // transaction.
        if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            return failure(query.lastError());
        // Every commit reaches the disk before the save counts as done.
        if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
            return failure(query.lastError());
    }
    // Version 0 is a new or empty file. All statements, the user_version one included, run in one
    // transaction, so a failure rolls back to version 0 and the next open builds the schema
    // afresh.
    if (version == 0) {
        if (!db_.transaction())
            return failure(db_.lastError());
        QSqlQuery query(db_);
        for (const char* statement : kSchema) {
            if (!query.exec(QString::fromLatin1(statement))) {
                const QSqlError error = query.lastError();
                db_.rollback();
                return failure(error);
            }
        }
        if (!db_.commit())
            return failure(db_.lastError());
    }
    {
        // The tables themselves, where a damaged page shows before anything is read from it.
        QSqlQuery query(db_);
        if (!query.exec(QStringLiteral("SELECT count(*) FROM runs")))
            return failure(query.lastError());
    }
    error_.clear();
    return Opened::Ok;
}

void RunLibrary::putAside()
{
    // Closed before the rename, so the connection holds nothing open on the file.
    db_.close();
    // Cleared first, so every early return leaves it empty, which startAnew reads as "not moved".
    damagedPath_.clear();
    const QFileInfo file(path_);
    // The stem is the file's path without its last suffix, plus ".damaged-" and the local time to
    // the second. If that name is taken, -2, -3 and so on are appended until one is free.
    const QString stem = file.dir().filePath(file.completeBaseName()) + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem + QStringLiteral(".sqlite");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1.sqlite").arg(n);
    // When the rename fails, the file stays where it is and damagedPath_ stays empty, so no new
    // library is opened over it.
    if (!QFile::rename(path_, aside)) {
        qWarning().noquote() << "the damaged library could not be put aside:" << path_;
        return;
    }
    // The log belongs to the damaged file: left behind, it would be read into the new one.
    const QString log = path_ + QStringLiteral("-wal");
    // The log either moves along with the file or is deleted. Only when both fail is the file
    // moved back.
    if (QFileInfo::exists(log) && !QFile::rename(log, aside + QStringLiteral("-wal")) &&
        !QFile::remove(log)) {
        // Without its log moved away no new library may start here.
        QFile::rename(aside, path_);
        return;
    }
    // The shared-memory index is only derived from the log, so it is deleted rather than moved.
    QFile::remove(path_ + QStringLiteral("-shm"));
    // Recorded only once the file and its log are out of the way.
    damagedPath_ = aside;
    qWarning().noquote() << "the damaged library was put aside as" << aside << ":" << error_;
}

// Every failure is recorded and logged, but only damage restarts the library. The result, and
// startedAnew_, say whether a new library is open and a retry is worth making.
bool RunLibrary::failed(const QSqlError& error)
{
    error_ = describe(error);
    qWarning().noquote() << "runs library:" << error_;
    if (!isDamage(error))
        return false;
    startAnew();
    startedAnew_ = open_;
    return open_;
}

std::optional<RunId> RunLibrary::add(const RunRecord& record, const QString& condition,
                                     const QString& group)
{
    // An unfinished record is refused before the database is touched: error_ is set and no signal
    // is sent.
    if (!record.isFinished()) {
        error_ = tr("終わっていない測定は記録できません。");
        return std::nullopt;
    }
    // Reset so that a flag left over from an earlier call cannot cause a retry.
    startedAnew_ = false;
    std::optional<RunId> id = insert(record, condition, group);
    // A library found damaged while saving was started anew: the run goes into the new one.
    if (!id && startedAnew_)
        id = insert(record, condition, group);
    // The signal is sent only for a run that was actually kept, whether on the first try or the
    // retry.
    if (id)
        emit runAdded(*id);
    return id;
}

std::optional<RunId> RunLibrary::insert(const RunRecord& record, const QString& condition,
                                        const QString& group)
{
    // A closed library returns nothing and leaves error_ as it was.
    if (!open_)
        return std::nullopt;
    if (!db_.transaction()) {
        failed(db_.lastError());
        return std::nullopt;
    }
    // Rolls back before calling failed, so the half-made transaction is undone before failed may
    // close and move the file.
    auto abandon = [this](const QSqlError& error) -> std::optional<RunId> {
        db_.rollback();
        failed(error);
        return std::nullopt;
    };

    QSqlQuery run(db_);
    run.prepare(QStringLiteral(
        "INSERT INTO runs (started_ms, entered_time, measuring_time, time_text, condition,"
        " group_name, meter1_name, meter1_axis, meter2_name, meter2_axis, power_column,"
        " meter1_column, meter2_column, tick_count, mean_power, mean_power_text, peak_power,"
        " peak_power_text, energy, energy_text)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const RunCaptions& captions = record.captions();
    const ColumnHeaders columns = record.columnHeaders();
    const ResultTexts& results = record.results();
    // The values are bound by position and follow the twenty columns and placeholders in order.
    // started_ms and group_name, the two nullable columns, take a null variant when unknown or
    // empty; a NULL group reads back as an empty text.
    const QVariantList values = {
        record.startedAt().isValid() ? QVariant(record.startedAt().toMSecsSinceEpoch())
                                     : QVariant(),
        text(record.enteredTime()),
        record.measuringTime(),
        text(results.time),
        text(condition),
        group.isEmpty() ? QVariant() : QVariant(group),
        text(captions[0].name),
        text(captions[0].axisLabel),
        text(captions[1].name),
        text(captions[1].axisLabel),
        text(columns.power),
        text(columns.meter1),
        text(columns.meter2),
        record.tickCount(),
        static_cast<double>(record.meanPower()),
        text(results.average),
        static_cast<double>(record.peakPower()),
        text(results.powerMax),
        static_cast<double>(record.energySum()),
        text(results.energy),
    };
    for (int i = 0; i < values.size(); ++i)
        run.bindValue(i, values[i]);
    if (!run.exec())
        return abandon(run.lastError());
    // The run's new id becomes the ticks row's key, so a run has at most one ticks row.
    const RunId id = run.lastInsertId().toLongLong();

    QSqlQuery ticks(db_);
    ticks.prepare(QStringLiteral("INSERT INTO ticks (run_id, samples) VALUES (?, ?)"));
    ticks.bindValue(0, id);
    ticks.bindValue(1, encodeTicks(record.samples()));
    if (!ticks.exec())
        return abandon(ticks.lastError());
    // The commit comes last: a failure at any step before it leaves neither row in the file.
    if (!db_.commit())
        return abandon(db_.lastError());
    error_.clear();
    return id;
}

std::vector<KeptRunSummary> RunLibrary::list()
{
    std::vector<KeptRunSummary> runs;
    if (!open_)
        return runs;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // A run that never knew its start comes last.
    if (!query.exec(QStringLiteral("SELECT %1 FROM runs"
                                   " ORDER BY started_ms IS NULL, started_ms DESC, id DESC")
                        .arg(QLatin1String(kSummaryColumns)))) {
        failed(query.lastError());
        return runs;
    }
    while (query.next())
        runs.push_back(summaryAt(query));
    // An error while stepping shows only after the loop; the partial list is dropped.
    if (query.lastError().isValid()) {
        failed(query.lastError());
        return {};
    }
    error_.clear();
    return runs;
}

std::optional<KeptRunSummary> RunLibrary::summary(RunId id)
{
    if (!open_)
        return std::nullopt;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM runs WHERE id = ?")
                      .arg(QLatin1String(kSummaryColumns)));
    query.bindValue(0, id);
    if (!query.exec()) {
        failed(query.lastError());
        return std::nullopt;
    }
    // No such run: nothing is returned, and error_ and the library stay as they were.
    if (!query.next())
        return std::nullopt;
    return summaryAt(query);
}

std::optional<KeptRun> RunLibrary::load(RunId id)
{
    if (!open_)
        return std::nullopt;
    KeptRun kept;
    {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(
                          "SELECT %1, entered_time, meter1_name, meter1_axis, meter2_name,"
                          " meter2_axis, power_column, meter1_column, meter2_column"
                          " FROM runs WHERE id = ?")
                          .arg(QLatin1String(kSummaryColumns)));
        query.bindValue(0, id);
        if (!query.exec()) {
            failed(query.lastError());
            return std::nullopt;
        }
        if (!query.next())
            return std::nullopt;
        kept.summary = summaryAt(query);
        // Columns 13 to 20 come after the summary's: entered_time, the two meters' name and axis,
        // then the power, meter 1 and meter 2 column names, in ColumnHeaders' order.
        kept.enteredTime = query.value(13).toString();
        kept.captions = {MeterCaptions{query.value(14).toString(), query.value(15).toString()},
                         MeterCaptions{query.value(16).toString(), query.value(17).toString()}};
        kept.columns = {query.value(18).toString(), query.value(19).toString(),
                        query.value(20).toString()};
    }
    // No separate copy of the results is stored; they are rebuilt from the same four texts the
    // runs row holds.
    kept.results = {kept.summary.timeText, kept.summary.meanPowerText, kept.summary.peakPowerText,
                    kept.summary.energyText};

    QSqlQuery ticks(db_);
    ticks.setForwardOnly(true);
    ticks.prepare(QStringLiteral("SELECT samples FROM ticks WHERE run_id = ?"));
    ticks.bindValue(0, id);
    // A failed statement goes to failed(), while a run with no ticks row only sets error_.
    if (!ticks.exec() || !ticks.next()) {
        if (ticks.lastError().isValid())
            failed(ticks.lastError());
        else
            error_ = tr("測定の記録に、この測定の値がありません。");
        return std::nullopt;
    }
    std::optional<std::vector<RunSample>> samples =
        decodeTicks(ticks.value(0).toByteArray(), kept.summary.tickCount);
    // A ticks value that does not decode marks only this run as unreadable; the library stays open
    // and is not started anew.
    if (!samples) {
        error_ = tr("測定の記録の、この測定の値が壊れています。");
        qWarning().noquote() << "runs library: the ticks of run" << id << "do not read";
        return std::nullopt;
    }
    kept.samples = std::move(*samples);
    error_.clear();
    return kept;
}

bool RunLibrary::setCondition(RunId id, const QString& condition)
{
    if (!open_)
        return false;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("UPDATE runs SET condition = ? WHERE id = ?"));
    // text() keeps the NOT NULL column from receiving a NULL.
    query.bindValue(0, text(condition));
    query.bindValue(1, id);
    if (!query.exec()) {
        failed(query.lastError());
        return false;
    }
    error_.clear();
    // A statement that ran but matched no row still clears error_, then returns false without a
    // signal.
    if (query.numRowsAffected() != 1)
        return false;
    emit conditionChanged(id, condition);
    return true;
}

bool RunLibrary::remove(RunId id)
{
    if (!open_)
        return false;
    if (!db_.transaction()) {
        failed(db_.lastError());
        return false;
    }
    QSqlQuery query(db_);
    // The ticks row goes first, then the run it refers to, both in one transaction, so neither is
    // left without the other.
    query.prepare(QStringLiteral("DELETE FROM ticks WHERE run_id = ?"));
    query.bindValue(0, id);
    bool ok = query.exec();
    int removed = 0;
    if (ok) {
        query.prepare(QStringLiteral("DELETE FROM runs WHERE id = ?"));
        query.bindValue(0, id);
        ok = query.exec();
        // Only the runs delete is counted, so an id with no run returns false.
        removed = query.numRowsAffected();
    }
    if (!ok) {
        const QSqlError error = query.lastError();
        db_.rollback();
        failed(error);
        return false;
    }
    // A failed commit is rolled back before it is reported.
    if (!db_.commit()) {
        const QSqlError error = db_.lastError();
        db_.rollback();
        failed(error);
        return false;
    }
    error_.clear();
    if (removed != 1)
        return false;
    emit runRemoved(id);
    return true;
}

} // namespace pelmora
