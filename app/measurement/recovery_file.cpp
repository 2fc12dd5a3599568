#include "measurement/recovery_file.h"

#include "measurement/result_csv.h"
#include "platform/state_folder.h"
#include "text/number_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdint>
#include <limits>
#include <optional>

namespace pelmora {
namespace {

// The first line names the format, so that a file of another kind is never taken for a run.
const QByteArray kMagic = "Pelmora unfinished run 1";
const QByteArray kDataMark = "data";
// A run holds at most this many ticks; a record far larger than such a run is not one.
constexpr int kMostTicks = std::numeric_limits<std::int16_t>::max();
constexpr qint64 kLargestFile = 8 * 1024 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("RecoveryFile", text);
}

// Header values are kept on one line whatever they hold.
QByteArray headerLine(const char* key, const QString& value)
{
    return QByteArray(key) + '=' + value.toUtf8().toPercentEncoding(" []") + '\n';
}

struct Parsed
{
    RecoveredRun run;
    QString error; // empty when the record is sound
};

Parsed parse(const QByteArray& bytes)
{
    Parsed parsed;
    auto damaged = [&](const QString& what) {
        parsed.error = what;
        return parsed;
    };

    QList<QByteArray> lines = bytes.split('\n');
    // What follows the last line end was being written when the program stopped.
    lines.removeLast();
    if (lines.isEmpty() || lines.front() != kMagic)
        return damaged(tr("測定の記録ではありません。"));

    qsizetype at = 1;
    bool hasStart = false;
    bool hasTime = false;
    for (; at < lines.size() && lines[at] != kDataMark; ++at) {
        const QByteArray& line = lines[at];
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            return damaged(tr("%1 行目が読めません。").arg(at + 1));
        const QByteArray key = line.left(equals);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString value = utf8(QByteArray::fromPercentEncoding(line.mid(equals + 1)));
        if (utf8.hasError())
            return damaged(tr("%1 行目が読めません。").arg(at + 1));
        RecoveryHeader& header = parsed.run.header;
        if (key == "start") {
            header.start = QDateTime::fromString(value, Qt::ISODateWithMs);
            hasStart = header.start.isValid();
        } else if (key == "time") {
            header.measureTime = value;
            hasTime = true;
        } else if (key == "power") {
            header.powerHeader = value;
        } else if (key == "data1") {
            header.data1Header = value;
        } else if (key == "data2") {
            header.data2Header = value;
        }
        // Other keys belong to a later version and are passed over.
    }
    if (at == lines.size() || !hasStart || !hasTime)
        return damaged(tr("記録の始めの部分が欠けています。"));

    for (++at; at < lines.size(); ++at) {
        const QList<QByteArray> fields = lines[at].split(',');
        const int second = parsed.run.seconds() + 1;
        bool sound =
            fields.size() == 4 && fields[0] == QByteArray::number(second) && second <= kMostTicks;
        for (qsizetype f = 1; sound && f < 4; ++f)
            sound = !fields[f].isEmpty() && strictNumber(fields[f].toStdString()).has_value();
        if (!sound)
            return damaged(tr("%1 行目が読めません。").arg(at + 1));
        parsed.run.power << QString::fromLatin1(fields[1]);
        parsed.run.data1 << QString::fromLatin1(fields[2]);
        parsed.run.data2 << QString::fromLatin1(fields[3]);
    }
    return parsed;
}

QString asideName(const QFileInfo& record)
{
    const QString stem = record.completeBaseName() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = QLatin1Char('.') + record.suffix();
    QString candidate = record.dir().filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(candidate) && n < 1000; ++n)
        candidate = record.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + suffix);
    return candidate;
}

} // namespace

QString RecoveryFile::defaultPath()
{
    const QString folder = stateFolder();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QStringLiteral("unfinished-run.txt"));
}

RecoveryFile::RecoveryFile(QString path) : path_(std::move(path)) {}

bool RecoveryFile::begin(const RecoveryHeader& header)
{
    file_.close();
    error_.clear();
    if (path_.isEmpty()) {
        error_ = tr("記録を置くフォルダーが分かりません。");
        return false;
    }
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        fail(tr("フォルダー「%1」を作れません。")
                 .arg(QDir::toNativeSeparators(info.absolutePath())));
        return false;
    }
    file_.setFileName(path_);
    // Unbuffered: every line goes to the system as it is written.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(tr("ファイル「%1」を作れません。").arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    const QByteArray head =
        kMagic + '\n' + headerLine("start", header.start.toString(Qt::ISODateWithMs)) +
        headerLine("time", header.measureTime) + headerLine("power", header.powerHeader) +
        headerLine("data1", header.data1Header) + headerLine("data2", header.data2Header) +
        kDataMark + '\n';
    if (file_.write(head) != head.size()) {
        fail(tr("ファイル「%1」に書き込めません。").arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    return true;
}

bool RecoveryFile::append(int second, const QString& power, const QString& data1,
                          const QString& data2)
{
    if (!file_.isOpen())
        return false;
    const QByteArray line = resultCsvDataLine(second, power, data1, data2).toUtf8() + '\n';
    if (file_.write(line) != line.size()) {
        fail(tr("ファイル「%1」に書き込めません。").arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    return true;
}

void RecoveryFile::discard()
{
    file_.close();
    if (!path_.isEmpty())
        QFile::remove(path_);
}

void RecoveryFile::fail(const QString& what)
{
    error_ = what;
    if (file_.error() != QFileDevice::NoError)
        error_ += QLatin1Char(' ') + file_.errorString();
    file_.close();
}

RecoveryCheck checkRecoveryFile(const QString& path)
{
    RecoveryCheck check;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return check;

    Parsed parsed;
    QFile file(path);
    if (info.size() > kLargestFile)
        parsed.error = tr("測定の記録としては大きすぎます。");
    else if (!file.open(QIODevice::ReadOnly))
        parsed.error = tr("ファイルを開けません。") + file.errorString();
    else
        parsed = parse(file.readAll());
    file.close();

    if (parsed.error.isEmpty()) {
        check.status = RecoveryCheck::Status::Found;
        check.run = std::move(parsed.run);
        return check;
    }
    check.status = RecoveryCheck::Status::Damaged;
    check.error = parsed.error;
    const QString aside = asideName(info);
    if (QFile::rename(path, aside))
        check.asidePath = aside;
    return check;
}

QStringList recoveredCsvLines(QDate savedOn, const RecoveredRun& run)
{
    // The results as the run works them out: single-precision sum, largest strictly greater
    // power starting from 0, and the mean over the ticks.
    float energy = 0;
    float peak = 0;
    for (const QString& text : run.power) {
        const auto power = static_cast<float>(strictNumber(text.toStdString()).value_or(0));
        if (power > peak)
            peak = power;
        energy = energy + power;
    }
    ResultTexts results;
    results.time = QString::number(run.seconds());
    if (run.seconds() > 0) {
        results.average =
            QString::fromStdString(generalTextSingle(energy / static_cast<float>(run.seconds())));
        results.powerMax = QString::fromStdString(generalTextSingle(peak));
        results.energy = QString::fromStdString(generalTextSingle(energy));
    }
    const ColumnHeaders headers{run.header.powerHeader, run.header.data1Header,
                                run.header.data2Header};
    QStringList lines = resultCsvHead(savedOn, results, headers);
    for (int i = 0; i < run.seconds(); ++i)
        lines << resultCsvDataLine(i + 1, run.power[i], run.data1[i], run.data2[i]);
    return lines;
}

CsvFileResult saveRecoveredCsv(const QString& folder, const QDateTime& now, const RecoveredRun& run)
{
    return writeNewCsvFile(folder, resultFileStem(now), recoveredCsvLines(now.date(), run));
}

} // namespace pelmora
