// The result file of a run: its name, its lines and the save onto the desktop.
#pragma once

#include "measurement/result_texts.h"
#include "text/csv_file.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pelmora {

class RunRecord;

// The names of the data columns, as the per-second window shows them when the file is saved.
struct ColumnHeaders
{
    QString power = QStringLiteral("電　力 [W]"); // Text3
    QString meter1 = QStringLiteral("No Data");   // txtData1Name
    QString meter2 = QStringLiteral("No Data");   // txtData2Name
};

// "Sample_" and the year, month, day, hour, minute and second, without leading zeros.
QString resultFileStem(const QDateTime& moment);

// One data line: the second, the power, meter 1 and meter 2, as the per-second window shows them.
QString resultCsvDataLine(int second, const QString& power, const QString& meter1,
                          const QString& meter2);

// The first six lines, without line ends: the date of saving, the four results and the column
// header.
QStringList resultCsvHead(QDate savedOn, const ResultTexts& results, const ColumnHeaders& headers);

// The lines of the file, without line ends: the date of saving, the four results of the run,
// the column header, then one line per sample of the run, numbered from 1. Every sample is
// written, however the time reads.
QStringList resultCsvLines(QDate savedOn, const RunRecord& record, const ColumnHeaders& headers);

// Writes the lines into folder as Sample_<stamp>.csv (Sample_<stamp>_2.csv, ... when the name
// is taken).
CsvFileResult saveResultCsv(const QString& folder, const QDateTime& now, const RunRecord& record,
                            const ColumnHeaders& headers);

} // namespace pelmora
