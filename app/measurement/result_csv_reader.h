// Reading back the result files the program writes, so that runs saved elsewhere (each group's
// file in the class's shared folder) can be compared: exactly the layout resultCsvLines makes,
// in Shift_JIS with CR LF after every line. A file that is not such a file gives one error
// naming the file and the line, and nothing from it.
//
// What a file gives: the run's record, finished with its results as written, its columns'
// names as captions and one sample per data line (a meter field left empty is a meter that was
// silent at that tick); the file's name, less ".csv", as the run's condition; and the moment
// the file was saved, which is as near to the run's start as the file knows: its date line,
// with the time of day from a name of the program's own (Sample_<stamp>.csv) when the stamp
// can be read only one way. The graphs' axes are not in the file: the record keeps the defaults.
#pragma once

#include "measurement/run_record.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace pelmora {

// The largest file taken for a result file. The longest run's is about 2 MB.
inline constexpr qint64 kLargestResultCsv = 4 * 1024 * 1024;

// What is wrong with a file, for the user.
struct ResultCsvError
{
    QString path;
    int line = 0;        // from 1; 0 when it is about the file as a whole
    QString what;        // one Japanese sentence
    bool folder = false; // about a folder (of files), not a file
    // "ファイル「name」の 3 行目: what", or without the line.
    QString message() const;
};

struct ResultCsvRun
{
    QString path;
    QString condition; // the file's name without ".csv"
    QDate savedOn;     // the date line
    // The record's start holds the time of day read from the file's name; otherwise it is the
    // start of the day saved on.
    bool timeOfDayKnown = false;
    std::unique_ptr<RunRecord> record; // finished; startedAt() is the moment saved
};

struct ResultCsvRead
{
    std::optional<ResultCsvRun> run; // set when the file was read
    ResultCsvError error;            // otherwise
    bool ok() const { return run.has_value(); }
};

// Reads the bytes of a file at path (its name gives the condition and the time of day; the
// file itself is not opened).
ResultCsvRead readResultCsv(const QByteArray& bytes, const QString& path);
// Reads the file at path.
ResultCsvRead readResultCsvFile(const QString& path);

struct ResultCsvBatch
{
    std::vector<ResultCsvRun> runs;     // in the order of the files' names
    std::vector<ResultCsvError> errors; // one per file not read
};

// One file, or every *.csv file directly in a folder, in the order of their names. A file that
// cannot be read is reported and the others are read all the same. A folder without any gives
// one error about the folder.
ResultCsvBatch readResultCsvs(const QString& fileOrFolder);

} // namespace pelmora
