// The result file of a run: its name, its lines and the save onto the desktop.
#pragma once

#include "measurement/result_texts.h"
#include "text/csv_file.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace pelmora {

class PerSecondLists;

// "Sample_" and the year, month, day, hour, minute and second, without leading zeros.
QString resultFileStem(const QDateTime& moment);

// One data line: the second, the power, meter 1 and meter 2, as the lists hold them.
QString resultCsvDataLine(qsizetype second, const QString& power, const QString& data1,
                          const QString& data2);

// The lines of the file, without line ends: the date of saving, the four results, the column
// header, then one line per entry of the lists, numbered from 1. Every entry is written, however
// the time text reads.
QStringList resultCsvLines(QDate savedOn, const ResultTexts& results, const PerSecondLists& lists);

// Builds the lines, leaves the last data row selected in the lists, and writes the file into
// folder as Sample_<stamp>.csv (Sample_<stamp>_2.csv, ... when the name is taken).
CsvFileResult saveResultCsv(const QString& folder, const QDateTime& now, const ResultTexts& results,
                            PerSecondLists& lists);

} // namespace pelmora
