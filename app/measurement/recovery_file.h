// The record of a run in progress, kept on disk tick by tick so that a run cut short (the
// program killed, the PC asleep or without power) is not lost: a header naming the start, the
// measuring time and the column names, then each tick's line as the CSV file writes it.
// A run that ends normally discards it; one found at the next start is offered for saving.
#pragma once

#include "text/csv_file.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pelmora {

struct RecoveryHeader
{
    QDateTime start;
    QString measureTime; // as entered
    QString powerHeader; // the column names of the CSV file
    QString data1Header;
    QString data2Header;
};

class RecoveryFile
{
public:
    // The record's place in the program's own folder; "" when there is no such folder.
    static QString defaultPath();

    explicit RecoveryFile(QString path = defaultPath());
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    const QString& path() const { return path_; }

    // Starts the record of a new run, replacing any earlier one, and hands the header to the
    // system. False (and error() says why) when it cannot be written; the run goes on without.
    bool begin(const RecoveryHeader& header);
    // Appends one tick's line, handed to the system at once so that it survives the program.
    // False when the record is not open or the write failed; a failed write closes it.
    bool append(int second, const QString& power, const QString& data1, const QString& data2);
    bool isOpen() const { return file_.isOpen(); }
    // Closes the record and deletes it.
    void discard();

    QString error() const { return error_; }

private:
    void fail(const QString& what);

    QString path_;
    QFile file_;
    QString error_;
};

// What a record holds: its header and the ticks, power and both meters as the lists hold them.
struct RecoveredRun
{
    RecoveryHeader header;
    QStringList power;
    QStringList data1;
    QStringList data2;

    int seconds() const { return static_cast<int>(power.size()); }
};

struct RecoveryCheck
{
    enum class Status { None, Found, Damaged };
    Status status = Status::None;
    RecoveredRun run;  // Found
    QString error;     // Damaged: what is wrong with it, for the user
    QString asidePath; // Damaged: where it was put aside; "" when it could not be moved
};

// Looks for a record left behind. A last line cut short (the program ended while writing it) is
// left out; anything else that is not as written makes the record damaged, and it is renamed
// aside so that the next start does not trip over it again.
RecoveryCheck checkRecoveryFile(const QString& path);

// The CSV file's lines for what a record holds: the results are worked out from its ticks as
// the run would have, and the time line says how many seconds were recorded.
QStringList recoveredCsvLines(QDate savedOn, const RecoveredRun& run);
CsvFileResult saveRecoveredCsv(const QString& folder, const QDateTime& now,
                               const RecoveredRun& run);

} // namespace pelmora
