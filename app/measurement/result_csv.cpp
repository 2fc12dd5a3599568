#include "measurement/result_csv.h"

#include "measurement/per_second_lists.h"

#include <algorithm>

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

QString resultCsvDataLine(qsizetype second, const QString& power, const QString& data1,
                          const QString& data2)
{
    const QChar comma = QLatin1Char(',');
    return QString::number(second) + comma + power + comma + data1 + comma + data2;
}

QStringList resultCsvLines(QDate savedOn, const ResultTexts& results, const PerSecondLists& lists)
{
    const QString comma = QStringLiteral(",");
    const QStringList power = lists.powerEntries();
    const QStringList data1 = lists.data1Entries();
    const QStringList data2 = lists.data2Entries();
    // The lists grow together; should one ever be short, its field stays empty rather than a
    // sample being dropped.
    const qsizetype rows = std::max({power.size(), data1.size(), data2.size()});

    QStringList lines;
    lines.reserve(6 + rows);
    lines << QStringLiteral("測定日: %1/%2/%3")
                 .arg(savedOn.year())
                 .arg(savedOn.month())
                 .arg(savedOn.day())
          << QStringLiteral("測定時間: ") + results.time + QStringLiteral("秒")
          << QStringLiteral("平均電力値: ") + results.average + QStringLiteral("W")
          << QStringLiteral("最大瞬間電力値: ") + results.powerMax + QStringLiteral("W")
          << QStringLiteral("積算電力値: ") + results.jule + QStringLiteral("J")
          << QStringLiteral("時　間 [s]") + comma + lists.powerHeader() + comma +
                 lists.data1Header() + comma + lists.data2Header();
    for (qsizetype i = 0; i < rows; ++i)
        lines << resultCsvDataLine(i + 1, power.value(i), data1.value(i), data2.value(i));
    return lines;
}

CsvFileResult saveResultCsv(const QString& folder, const QDateTime& now, const ResultTexts& results,
                            PerSecondLists& lists)
{
    const QStringList lines = resultCsvLines(now.date(), results, lists);
    const qsizetype rows = lines.size() - 6;
    if (rows > 0)
        lists.selectRow(static_cast<int>(rows - 1));
    return writeNewCsvFile(folder, resultFileStem(now), lines);
}

} // namespace pelmora
