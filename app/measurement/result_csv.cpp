#include "measurement/result_csv.h"

#include "measurement/run_record.h"

namespace pelmora {

QString resultFileStem(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    return QStringLiteral("Sample_%1%2%3%4%5%6")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second());
}

QString resultCsvDataLine(int second, const QString& power, const QString& meter1,
                          const QString& meter2)
{
    const QChar comma = QLatin1Char(',');
    return QString::number(second) + comma + power + comma + meter1 + comma + meter2;
}

QStringList resultCsvHead(QDate savedOn, const ResultTexts& results, const ColumnHeaders& headers)
{
    const QChar comma = QLatin1Char(',');
    return {QStringLiteral("測定日: %1/%2/%3")
                .arg(savedOn.year())
                .arg(savedOn.month())
                .arg(savedOn.day()),
            QStringLiteral("測定時間: ") + results.time + QStringLiteral("秒"),
            QStringLiteral("平均電力値: ") + results.average + QStringLiteral("W"),
            QStringLiteral("最大瞬間電力値: ") + results.powerMax + QStringLiteral("W"),
            QStringLiteral("積算電力値: ") + results.energy + QStringLiteral("J"),
            QStringLiteral("時　間 [s]") + comma + headers.power + comma + headers.meter1 + comma +
                headers.meter2};
}

QStringList resultCsvLines(QDate savedOn, const RunRecord& record, const ColumnHeaders& headers)
{
    QStringList lines = resultCsvHead(savedOn, record.results(), headers);
    lines.reserve(6 + record.tickCount());
    int second = 0;
    for (const RunSample& sample : record.samples())
        lines << resultCsvDataLine(++second, sample.powerText, sample.meter1Text,
                                   sample.meter2Text);
    return lines;
}

CsvFileResult saveResultCsv(const QString& folder, const QDateTime& now, const RunRecord& record,
                            const ColumnHeaders& headers)
{
    return writeNewCsvFile(folder, resultFileStem(now),
                           resultCsvLines(now.date(), record, headers));
}

} // namespace pelmora
