/*
 * Builds the text of a run's result file from its RunRecord and saves it under a name stamped with
 * the moment of saving. resultCsvLines produces the header block and then one line per sample.
 * saveResultCsv hands those lines to writeNewCsvFile, and resultCsvSaveRequest wraps that save,
 * with its proposed name and filter, into a SaveRequest for the caller's save flow.
 */
#include "measurement/result_csv.h"

#include <QCoreApplication>

namespace pelmora {

QString fileNameStamp(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    // No padding: month 3 and day 14 add "314", not "0314".
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second());
}

QString resultFileStem(const QDateTime& moment)
{
    return QStringLiteral("Sample_") + fileNameStamp(moment);
}

QStringList resultCsvLines(QDate savedOn, const RunRecord& record)
{
    const QChar comma = QLatin1Char(',');
    const ResultTexts& results = record.results();
    const ColumnHeaders headers = record.columnHeaders();
    QStringList lines{QStringLiteral("測定日: %1/%2/%3")
                          .arg(savedOn.year())
                          .arg(savedOn.month())
                          .arg(savedOn.day()),
                      QStringLiteral("測定時間: ") + results.time + QStringLiteral("秒"),
                      QStringLiteral("平均電力値: ") + results.average + QStringLiteral("W"),
                      QStringLiteral("最大瞬間電力値: ") + results.powerMax + QStringLiteral("W"),
                      QStringLiteral("積算電力値: ") + results.energy + QStringLiteral("J"),
                      QStringLiteral("時　間 [s]") + comma + headers.power + comma +
                          headers.meter1 + comma + headers.meter2};
    // Room for the six header lines plus one line per tick.
    lines.reserve(lines.size() + record.tickCount());
    // Seconds are counted from 1 in sample order, not taken from the samples.
    int second = 0;
    for (const RunSample& sample : record.samples())
        lines << QString::number(++second) + comma + sample.powerText + comma +
                     sample.meter1Text + comma + sample.meter2Text;
    return lines;
}

CsvFileResult saveResultCsv(const QString& folder, const QDateTime& now, const RunRecord& record)
{
    return writeNewCsvFile(folder, resultFileStem(now), resultCsvLines(now.date(), record));
}

SaveRequest resultCsvSaveRequest(const RunRecord& record, const QDateTime& now)
{
    SaveRequest request;
    // record is captured by reference, hence the rule that it outlive the request. now is captured
    // by value, so a save retried in another folder proposes the same stem.
    request.save = [&record, now](const QString& folder) {
        const CsvFileResult saved = saveResultCsv(folder, now, record);
        // The error text is passed on; the second field is true unless writing the text failed.
        return SaveOutcome{saved.error, !saved.textFailed};
    };
    request.proposedName = resultFileStem(now) + QStringLiteral(".csv");
    request.filter = QCoreApplication::translate("ResultCsv", "CSVファイル (*.csv)");
    return request;
}

} // namespace pelmora
