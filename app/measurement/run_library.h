// The library of runs: every run that ended, kept with its condition in an SQLite file in the
// program's own folder (runs.sqlite), so that a lesson can lay its runs side by side later.
// A run is kept whole from its record: when it started, the measuring time as typed and as a
// number, the condition and the group, what the meters were called and the columns' names,
// every tick's values (a meter that was silent at a tick stays without a value; kept together
// in one value per run, so that the longest run goes in at once) and the results. Each run goes in as one transaction into a write-ahead log, so a program killed in
// the middle of a save loses that run at most, never one kept before.
// A file that is not a library, or whose pages are damaged, is put aside under a name of its
// own (runs.damaged-20240611-101500.sqlite) and a new library started; the user is told once.
//
// Reading: list() (newest first), load(id). Writing: add(record), setCondition(id), remove(id).
// All on the thread that made the library. Changes are announced with runAdded, runRemoved
// and conditionChanged.
#pragma once

#include "measurement/result_texts.h"
#include "measurement/run_record.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class QSqlError;

namespace pelmora {

class Dialogs;

using RunId = qint64;

// One kept run as a list shows it.
struct KeptRunSummary
{
    RunId id = 0;
    QDateTime startedAt;   // local time; invalid when the run never knew it
    QString condition;     // as the user typed it, "" until then
    QString group;         // "" when none
    QString timeText;      // the measuring time as the result window shows it, seconds
    double measuringTime = 0; // the measuring time asked for, seconds
    QString meanPowerText; // W, as shown
    float meanPower = 0;
    QString peakPowerText; // W
    float peakPower = 0;
    QString energyText; // J
    float energy = 0;
    int tickCount = 0;
};

// One kept run with everything it holds.
struct KeptRun
{
    KeptRunSummary summary;
    QString enteredTime; // the measuring time exactly as typed
    RunCaptions captions;
    ColumnHeaders columns;
    std::vector<RunSample> samples; // one per tick, in tick order, texts as the lists show them
    ResultTexts results;
};

class RunLibrary : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = 1;

    // runs.sqlite in the program's own folder; "" when there is no such folder.
    static QString defaultPath();

    // Opens the library at `path`, making it (and its folder) when there is none. A damaged
    // one is put aside and a new one started; that, and a library that cannot be used at all,
    // is told through `dialogs` (nobody is told when it is null). Without a usable library
    // nothing is kept and every call says so by its result.
    explicit RunLibrary(const QString& path, Dialogs* dialogs = nullptr, QObject* parent = nullptr);
    ~RunLibrary() override;
    RunLibrary(const RunLibrary&) = delete;
    RunLibrary& operator=(const RunLibrary&) = delete;

    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }
    // What went wrong last, for the log; "" after a success.
    const QString& error() const { return error_; }
    // Where the last damaged library was put aside; "" when none was.
    const QString& damagedPath() const { return damagedPath_; }

    // Keeps a finished run; its id, or nothing when it was not kept (an unfinished record, or
    // the library failed: error()).
    std::optional<RunId> add(const RunRecord& record, const QString& condition = {},
                             const QString& group = {});
    // Every kept run, newest start first (runs started at the same moment: the later kept first).
    std::vector<KeptRunSummary> list();
    std::optional<KeptRunSummary> summary(RunId id);
    std::optional<KeptRun> load(RunId id);
    // False when there is no such run or the library failed.
    bool setCondition(RunId id, const QString& condition);
    bool remove(RunId id);

signals:
    void runAdded(pelmora::RunId id);
    void runRemoved(pelmora::RunId id);
    void conditionChanged(pelmora::RunId id, const QString& condition);

private:
    enum class Opened { Ok, Damaged, Failed };
    Opened openFile();
    void start();
    // Puts the damaged file aside, starts a new library in its place and tells the user.
    void startAnew();
    // A failed statement: a damaged file is put aside and a new library started. True when
    // that happened (the caller may try again once).
    bool failed(const QSqlError& error);
    void putAside();
    std::optional<RunId> insert(const RunRecord& record, const QString& condition,
                                const QString& group);

    QString path_;
    QString connection_;
    Dialogs* dialogs_;
    QSqlDatabase db_;
    bool open_ = false;
    bool startedAnew_ = false;
    QString error_;
    QString damagedPath_;
};

} // namespace pelmora
