#include "measurement/recovery_file.h"

#include "platform/state_folder.h"
#include "text/number_text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace pelmora {
namespace {

// The first line names the format, so that a file of another kind is never taken for a run.
// Version 1 kept only the texts of each tick; its files are still read.
const QByteArray kMagic = "Pelmora unfinished run 2";
const QByteArray kMagicTextsOnly = "Pelmora unfinished run 1";
const QByteArray kDataMark = "data";
// The last line of a record whose run was dealt with but that could not be removed. Files of
// either version get it; a program that reads only those versions takes it for a damaged tick.
const QByteArray kFinishedMark = "finished";
const QByteArray kCaptionsKey = "captions=";
const QByteArray kAxesKey = "axes=";
// A record far larger than the longest run's is not one.
constexpr qint64 kLargestFile = 8 * 1024 * 1024;

QString tr(const char* text)
{
    return QCoreApplication::translate("RecoveryFile", text);
}

// Texts are kept on one line and apart from the commas between fields whatever they hold.
QByteArray encoded(const QString& value)
{
    return value.toUtf8().toPercentEncoding(" []");
}

std::optional<QString> decoded(const QByteArray& field)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString value = utf8(QByteArray::fromPercentEncoding(field));
    if (utf8.hasError())
        return std::nullopt;
    return value;
}

// Numbers exactly: 17 significant digits bring a double back bit for bit, 9 a float.
QByteArray exact(double value)
{
    return QByteArray::number(value, 'g', 17);
}

QByteArray exact(float value)
{
    return QByteArray::number(static_cast<double>(value), 'g', 9);
}

// No value, no text.
QByteArray exact(const std::optional<double>& value)
{
    return value ? exact(*value) : QByteArray();
}

std::optional<double> exactNumber(const QByteArray& field)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QByteArray headerLine(const char* key, const QString& value)
{
    return QByteArray(key) + '=' + encoded(value) + '\n';
}

QByteArray captionsLine(const RunCaptions& captions)
{
    return kCaptionsKey + encoded(captions[0].name) + ',' + encoded(captions[0].axisLabel) + ',' +
           encoded(captions[1].name) + ',' + encoded(captions[1].axisLabel) + '\n';
}

QByteArray axesLine(GraphId graph, const AxisMaxima& axes)
{
    return kAxesKey + QByteArray::number(static_cast<int>(indexOf(graph))) + ',' + exact(axes.x) +
           ',' + encoded(axes.xText) + ',' + exact(axes.y) + ',' + encoded(axes.yText) + '\n';
}

struct Parsed
{
    std::unique_ptr<RunRecord> run = std::make_unique<RunRecord>();
    QString error;         // empty when the record is sound
    bool finished = false; // marked finished: nothing to replay
};

// Each line after the data mark: a change of captions or axes, or the next tick.
bool replayCaptions(RunRecord& run, const QByteArray& line)
{
    const QList<QByteArray> fields = line.mid(kCaptionsKey.size()).split(',');
    if (fields.size() != 4)
        return false;
    RunCaptions captions;
    QString* targets[] = {&captions[0].name, &captions[0].axisLabel, &captions[1].name,
                          &captions[1].axisLabel};
    for (qsizetype i = 0; i < 4; ++i) {
        const std::optional<QString> value = decoded(fields[i]);
        if (!value)
            return false;
        *targets[i] = *value;
    }
    run.setCaptions(captions);
    return true;
}

bool replayAxes(RunRecord& run, const QByteArray& line)
{
    const QList<QByteArray> fields = line.mid(kAxesKey.size()).split(',');
    if (fields.size() != 5)
        return false;
    bool ok = false;
    const int graph = fields[0].toInt(&ok);
    const std::optional<double> x = exactNumber(fields[1]);
    const std::optional<QString> xText = decoded(fields[2]);
    const std::optional<double> y = exactNumber(fields[3]);
    const std::optional<QString> yText = decoded(fields[4]);
    if (!ok || graph < 0 || graph >= static_cast<int>(kAllGraphs.size()) || !x || !xText || !y ||
        !yText)
        return false;
    const GraphId id = kAllGraphs[static_cast<std::size_t>(graph)];
    run.setXMaximum(id, *x, *xText);
    run.setYMaximum(id, *y, *yText);
    return true;
}

// A tick: its second, the texts as the result file shows them, then (from version 2 on) the
// values exactly; the texts must be the ones the values give.
bool replayTick(RunRecord& run, const QByteArray& line, bool exactValues)
{
    const QList<QByteArray> fields = line.split(',');
    const int second = run.tickCount() + 1;
    if (fields.size() != (exactValues ? 7 : 4) || fields[0] != QByteArray::number(second) ||
        second > kLongestRun)
        return false;
    // The power always has a value; a meter that was silent at the tick has none (both of its
    // fields empty).
    std::optional<double> values[3];
    for (qsizetype f = 1; f < 4; ++f) {
        const QByteArray& field = exactValues ? fields[f + 3] : fields[f];
        if (field.isEmpty() && f > 1 && fields[f].isEmpty())
            continue;
        values[f - 1] = exactValues ? exactNumber(field) : strictNumber(field.toStdString());
        if (!values[f - 1])
            return false;
    }
    run.append({values[1], values[2], static_cast<float>(*values[0])});
    // The texts the record made of the values are the ones that were written.
    const RunSample& sample = run.sample(run.tickCount() - 1);
    return !exactValues || (fields[1] == sample.powerText.toLatin1() &&
                            fields[2] == sample.meter1Text.toLatin1() &&
                            fields[3] == sample.meter2Text.toLatin1());
}

Parsed parse(const QByteArray& bytes)
{
    Parsed parsed;
    auto damaged = [&](const QString& what) {
        parsed.error = what;
        return std::move(parsed);
    };

    QList<QByteArray> lines = bytes.split('\n');
    // What follows the last line end was being written when the program stopped.
    lines.removeLast();
    if (lines.isEmpty() || (lines.front() != kMagic && lines.front() != kMagicTextsOnly))
        return damaged(tr("測定の記録ではありません。"));
    if (lines.back() == kFinishedMark) {
        parsed.finished = true;
        return parsed;
    }
    const bool exactValues = lines.front() == kMagic;

    RunRecord& run = *parsed.run;
    QDateTime start;
    std::optional<QString> time;
    qsizetype at = 1;
    for (; at < lines.size() && lines[at] != kDataMark; ++at) {
        const QByteArray& line = lines[at];
        const qsizetype equals = line.indexOf('=');
        const std::optional<QString> value =
            equals < 0 ? std::nullopt : decoded(line.mid(equals + 1));
        if (!value)
            return damaged(tr("%1 行目が読めません。").arg(at + 1));
        const QByteArray key = line.left(equals);
        if (key == "start") {
            start = QDateTime::fromString(*value, Qt::ISODateWithMs);
        } else if (key == "time") {
            time = *value;
        } else if (key == "data1" || key == "data2") {
            // Version 1 named only the columns.
            RunCaptions captions = run.captions();
            captions[key == "data1" ? 0 : 1].axisLabel = *value;
            run.setCaptions(captions);
        }
        // Other keys belong to a later version and are passed over.
    }
    const std::optional<double> seconds = time ? strictNumber(time->toStdString()) : std::nullopt;
    if (at == lines.size() || !start.isValid() || !seconds)
        return damaged(tr("記録の始めの部分が欠けています。"));
    run.start(*time, *seconds, start);

    for (++at; at < lines.size(); ++at) {
        const QByteArray& line = lines[at];
        const bool sound = line.startsWith(kCaptionsKey) ? replayCaptions(run, line)
                           : line.startsWith(kAxesKey)   ? replayAxes(run, line)
                                                         : replayTick(run, line, exactValues);
        if (!sound)
            return damaged(tr("%1 行目が読めません。").arg(at + 1));
    }
    // The results as the run would have shown them, had it ended at its last tick.
    if (run.tickCount() > 0)
        run.finish();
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

// Appends the finished mark as a line of its own, after a last line cut short too.
bool markFinished(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    QByteArray mark = kFinishedMark + '\n';
    char last = '\n';
    if (file.size() > 0 && (!file.seek(file.size() - 1) || !file.getChar(&last)))
        return false;
    if (last != '\n')
        mark.prepend('\n');
    return file.seek(file.size()) && file.write(mark) == mark.size() && file.flush();
}

} // namespace

bool removeFile(const QString& path)
{
    return QFile::remove(path);
}

void retireRecoveryFile(const QString& path, const FileRemover& remove)
{
    if (path.isEmpty() || remove(path) || !QFileInfo::exists(path))
        return;
    if (!markFinished(path))
        qWarning().noquote() << "the finished run's record can be neither removed nor marked:"
                             << QDir::toNativeSeparators(path);
}

QString RecoveryFile::defaultPath()
{
    const QString folder = stateFolder();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QStringLiteral("unfinished-run.txt"));
}

RecoveryFile::RecoveryFile(QString path, FileRemover remove)
    : path_(std::move(path)), remove_(std::move(remove))
{}

bool RecoveryFile::begin(const RunRecord& record)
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
    QByteArray head = kMagic + '\n' +
                      headerLine("start", record.startedAt().toString(Qt::ISODateWithMs)) +
                      headerLine("time", record.enteredTime()) + kDataMark + '\n' +
                      captionsLine(record.captions());
    for (const GraphId graph : kAllGraphs)
        head += axesLine(graph, record.axes(graph));
    return write(head);
}

bool RecoveryFile::appendSample(int second, const RunSample& sample)
{
    const RunInput& v = sample.values;
    return write(QByteArray::number(second) + ',' + sample.powerText.toLatin1() + ',' +
                 sample.meter1Text.toLatin1() + ',' + sample.meter2Text.toLatin1() + ',' +
                 exact(v.power) + ',' + exact(v.meter1) + ',' + exact(v.meter2) + '\n');
}

bool RecoveryFile::appendCaptions(const RunCaptions& captions)
{
    return write(captionsLine(captions));
}

bool RecoveryFile::appendAxes(GraphId graph, const AxisMaxima& axes)
{
    return write(axesLine(graph, axes));
}

bool RecoveryFile::write(const QByteArray& bytes)
{
    if (!file_.isOpen())
        return false;
    if (file_.write(bytes) != bytes.size()) {
        fail(tr("ファイル「%1」に書き込めません。").arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    return true;
}

void RecoveryFile::discard()
{
    // Marked through the file's own handle first: another program that opened it meanwhile
    // may keep it from being removed, but never from being written by the one that has it
    // open for writing.
    const bool marked = write(kFinishedMark + '\n');
    file_.close();
    if (marked) {
        if (!remove_(path_))
            qWarning().noquote() << "the finished run's record stays, marked finished:"
                                 << QDir::toNativeSeparators(path_);
        return;
    }
    retireRecoveryFile(path_, remove_);
}

void RecoveryFile::fail(const QString& what)
{
    error_ = what;
    if (file_.error() != QFileDevice::NoError)
        error_ += QLatin1Char(' ') + file_.errorString();
    file_.close();
}

RecoveryCheck checkRecoveryFile(const QString& path, const FileRemover& remove)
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

    if (parsed.finished) {
        remove(path);
        return check;
    }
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

} // namespace pelmora
