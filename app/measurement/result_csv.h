// The result file of a run: its name, its lines and the save into a folder. Everything in it
// comes from the run's record.
#pragma once

#include "measurement/run_record.h"
#include "measurement/save_folder.h"
#include "text/csv_file.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pelmora {

// The year, month, day, hour, minute and second, without leading zeros or separators, as the
// names of the files the program saves carry them.
QString fileNameStamp(const QDateTime& moment);

// "Sample_" and the stamp.
QString resultFileStem(const QDateTime& moment);

// The lines of the file, without line ends: the date of saving, the four results of the run,
// the column header with the record's column names, then one line per sample of the run,
// numbered from 1. Every sample is written, however the time reads.
QStringList resultCsvLines(QDate savedOn, const RunRecord& record);

// Writes the lines into folder as Sample_<stamp>.csv (Sample_<stamp>_2.csv, ... when the name
// is taken).
CsvFileResult saveResultCsv(const QString& folder, const QDateTime& now, const RunRecord& record);

// The save of the result file as saveOrChooseElsewhere takes it: the save, the proposed name
// and the save dialog's filter. The caller adds the failure box's texts. `record` must outlive
// the request.
SaveRequest resultCsvSaveRequest(const RunRecord& record, const QDateTime& now);

} // namespace pelmora
