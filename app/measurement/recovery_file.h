// The record of a run in progress, kept on disk tick by tick so that a run cut short (the
// program killed, the PC asleep or without power) is not lost. The file holds what the run's
// record was told, in order: its start and measuring time, what the meters were called and the
// graphs' axes (again whenever they change), and every tick's sample, both as the result file
// shows it and exactly. Read back, it is replayed into a record, so a recovered run is saved by
// the same code, with the same arithmetic, as a run that ended at that tick.
// A run that ends normally discards it; one found at the next start is offered for saving.
// A file that cannot be removed (another program, a virus scanner or a backup, holds it open)
// is marked finished instead: a last line of its own that says the run was dealt with, so it
// is never offered again, and removed at a later start.
#pragma once

#include "measurement/run_record.h"
#include "text/csv_file.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace pelmora {

// Removes a file; false when it is still there afterwards.
using FileRemover = std::function<bool(const QString& path)>;
// The file system's own removal (QFile::remove).
bool removeFile(const QString& path);

// Removes the record at `path`, or marks it finished where it stays. Nothing when there is none.
void retireRecoveryFile(const QString& path, const FileRemover& remove = removeFile);

class RecoveryFile
{
public:
    // The record's place in the program's own folder; "" when there is no such folder.
    static QString defaultPath();

    explicit RecoveryFile(QString path = defaultPath(), FileRemover remove = removeFile);
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    const QString& path() const { return path_; }

    // Starts the file of a new run from what its record holds before the first tick,
    // replacing any earlier one, and hands it to the system. False (and error() says why) when
    // it cannot be written; the run goes on without.
    bool begin(const RunRecord& record);
    // Appends one tick's sample, a change of captions or of a graph's axes, handed to the
    // system at once so that it survives the program. False when the file is not open or the
    // write failed; a failed write closes it.
    bool appendSample(int second, const RunSample& sample);
    bool appendCaptions(const RunCaptions& captions);
    bool appendAxes(GraphId graph, const AxisMaxima& axes);
    bool isOpen() const { return file_.isOpen(); }
    // Marks the file finished, closes it and deletes it; one that cannot be deleted stays
    // marked.
    void discard();

    QString error() const { return error_; }

private:
    bool write(const QByteArray& bytes);
    void fail(const QString& what);

    QString path_;
    FileRemover remove_;
    QFile file_;
    QString error_;
};

struct RecoveryCheck
{
    enum class Status { None, Found, Damaged };
    Status status = Status::None;
    // Found: the run replayed into a record and finished as it stood at its last tick.
    std::unique_ptr<RunRecord> run;
    QString error;     // Damaged: what is wrong with it, for the user
    QString asidePath; // Damaged: where it was put aside; "" when it could not be moved
};

// Looks for a record left behind. A last line cut short (the program ended while writing it) is
// left out; anything else that is not as written makes the record damaged, and it is renamed
// aside so that the next start does not trip over it again. A record marked finished is no
// record (None), and removed where it can be now.
RecoveryCheck checkRecoveryFile(const QString& path, const FileRemover& remove = removeFile);

} // namespace pelmora
