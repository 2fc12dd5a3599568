/*
 * Keeps what the class page shows and turns changes into throttled JSON updates. LiveDisplay calls
 * and RunRecord or RunLibrary signals set one of three dirty flags and call schedule, which starts
 * a single-shot timer. When it fires, push builds a message from the dirty parts only and emits
 * update. snapshot gives the whole state to a newly connected page. page() and runFile() build and
 * cache the page document and kept-run files. pointsSent_ and runSerial_ let run updates carry
 * only the points a page lacks.
 */
#include "class_page/class_page_model.h"

#include "class_page/kept_run_files.h"
#include "measurement/run_record.h"
#include "text/number_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <algorithm>

namespace pelmora {
namespace {

// At most this many made files stay in files_; the one asked for least recently is dropped first.
constexpr std::size_t kFilesKept = 8;

// Reads a file built into the program's resources; a missing one ends the program through qFatal.
QByteArray resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the class page's %s is not built into the program", qPrintable(path));
    return file.readAll();
}

// A CSP source for an inline block: the quoted 'sha256-' followed by the Base64 SHA-256 of the
// exact text placed in the tag.
QByteArray sourceHash(const QByteArray& text)
{
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

ClassPageModel::ClassPageModel(const RunRecord& record, QString silentValueText, QObject* parent)
    : QObject(parent), record_(record), silentValueText_(std::move(silentValueText)),
      today_([] { return QDate::currentDate(); })
{
    pushTimer_.setSingleShot(true);
    connect(&pushTimer_, &QTimer::timeout, this, &ClassPageModel::push);
    // A cleared record is a new run. The new serial makes pages forget their points, and with
    // pointsSent_ at 0 the next push sends from the first point.
    connect(&record_, &RunRecord::cleared, this, [this] {
        ++runSerial_;
        pointsSent_ = 0;
        runChanged();
    });
    connect(&record_, &RunRecord::axesChanged, this, &ClassPageModel::runChanged);
    connect(&record_, &RunRecord::sampleAppended, this, &ClassPageModel::runChanged);
    connect(&record_, &RunRecord::finished, this, &ClassPageModel::runChanged);
}

ClassPageModel::~ClassPageModel() = default;

void ClassPageModel::setRunLibrary(RunLibrary* library)
{
    // The old library's signals are cut, and its cached list and files are thrown away.
    if (library_)
        library_->disconnect(this);
    library_ = library;
    runsKnown_ = false;
    files_.clear();
    if (library_) {
        auto changed = [this] {
            runsKnown_ = false;
            runsDirty_ = true;
            schedule();
        };
        connect(library_, &RunLibrary::runAdded, this, changed);
        connect(library_, &RunLibrary::conditionChanged, this, changed);
        // A removal empties the whole file cache, so a removed run's file is not handed out from
        // it.
        connect(library_, &RunLibrary::runRemoved, this, [this, changed] {
            files_.clear();
            changed();
        });
    }
    runsDirty_ = true;
    schedule();
}

void ClassPageModel::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // A page that connects starts from a snapshot: nothing is owed to anyone yet.
    liveDirty_ = runDirty_ = runsDirty_ = false;
    // The current tick count counts as sent, so the next push carries only the points added after
    // the snapshot a connecting page gets.
    pointsSent_ = record_.tickCount();
    pushTimer_.stop();
    // Inactive, the cached files are released; the texts stay.
    if (!active_)
        files_.clear();
}

void ClassPageModel::showValue(Meter meter, const QString& text)
{
    MeterShown& shown = meters_[indexOf(meter)];
    // An unchanged text costs nothing. A silent meter's value is stored but not announced, since
    // liveJson shows the silent text in its place.
    if (shown.value == text)
        return;
    shown.value = text;
    if (!shown.silent)
        liveChanged();
}

void ClassPageModel::showCaptions(Meter meter, const FunctionCaptions& captions)
{
    MeterShown& shown = meters_[indexOf(meter)];
    if (shown.name == captions.name && shown.unit == captions.unit)
        return;
    shown.name = captions.name;
    shown.unit = captions.unit;
    liveChanged();
}

void ClassPageModel::showSilence(Meter meter, int)
{
    MeterShown& shown = meters_[indexOf(meter)];
    if (shown.silent)
        return;
    shown.silent = true;
    liveChanged();
}

void ClassPageModel::showHeard(Meter meter)
{
    MeterShown& shown = meters_[indexOf(meter)];
    if (!shown.silent)
        return;
    shown.silent = false;
    liveChanged();
}

void ClassPageModel::showPower(const QString& text)
{
    if (power_ == text)
        return;
    power_ = text;
    liveChanged();
}

void ClassPageModel::showEnergy(const QString& text, double /*wattSeconds*/)
{
    if (energy_ == text)
        return;
    energy_ = text;
    liveChanged();
}

void ClassPageModel::liveChanged()
{
    liveDirty_ = true;
    schedule();
}

void ClassPageModel::runChanged()
{
    runDirty_ = true;
    schedule();
}

void ClassPageModel::schedule()
{
    // While the timer runs, the change waits for the push already planned, so several changes make
    // one message.
    if (!active_ || pushTimer_.isActive())
        return;
    // The first change after a quiet spell goes out at once; the ones after it wait their turn.
    const qint64 since = lastPush_.isValid() ? lastPush_.elapsed() : kShortestInterval.count();
    // Example: with 200 ms, a change 50 ms after the last push waits 150 ms, and one 300 ms after
    // it waits 0. Before any push, since is taken as the full interval, so the wait is 0.
    pushTimer_.start(static_cast<int>(std::max<qint64>(0, kShortestInterval.count() - since)));
}

void ClassPageModel::push()
{
    if (!active_)
        return;
    QJsonObject message;
    if (liveDirty_)
        message.insert(QStringLiteral("live"), liveJson());
    // New samples alone also count as a run change. min keeps the start index inside the record if
    // it holds fewer ticks than were sent.
    if (runDirty_ || record_.tickCount() != pointsSent_)
        message.insert(QStringLiteral("run"), runJson(std::min(pointsSent_, record_.tickCount())));
    if (runsDirty_)
        message.insert(QStringLiteral("runs"), runsJson());
    liveDirty_ = runDirty_ = runsDirty_ = false;
    // lastPush_ is what schedule measures the next wait from. A message with nothing dirty is not
    // emitted.
    pointsSent_ = record_.tickCount();
    lastPush_.start();
    if (!message.isEmpty())
        emit update(compact(message));
}

QJsonObject ClassPageModel::liveJson() const
{
    // One entry per meter, in the order of meters_.
    QJsonArray meters;
    for (const MeterShown& meter : meters_)
        meters.append(QJsonObject{{QStringLiteral("name"), meter.name},
                                  {QStringLiteral("unit"), meter.unit},
                                  {QStringLiteral("value"), meter.silent ? silentValueText_ : meter.value},
                                  {QStringLiteral("silent"), meter.silent}});
    return {{QStringLiteral("meters"), meters},
            {QStringLiteral("power"), power_},
            {QStringLiteral("energy"), energy_}};
}

QJsonObject ClassPageModel::runJson(int from) const
{
    QJsonObject run{{QStringLiteral("serial"), runSerial_}};
    // A run counts as started once its time has been entered. A record that is neither started nor
    // finished is idle and carries only its serial.
    const bool started = !record_.enteredTime().isEmpty();
    if (!started && !record_.isFinished()) {
        run.insert(QStringLiteral("state"), QStringLiteral("idle"));
        return run;
    }
    run.insert(QStringLiteral("state"), record_.isFinished() ? QStringLiteral("finished")
                                                             : QStringLiteral("running"));
    run.insert(QStringLiteral("time"), record_.timeText());
    run.insert(QStringLiteral("seconds"), record_.measuringTime());
    if (!record_.isFinished())
        run.insert(QStringLiteral("left"), QString::fromStdString(generalText(record_.remaining())));
    QJsonArray power;
    // Powers come from the samples' texts, so the page gets the values as displayed; a text that
    // does not parse becomes 0.
    for (int i = from; i < record_.tickCount(); ++i)
        power.append(record_.sample(i).powerText.toDouble());
    run.insert(QStringLiteral("from"), from);
    run.insert(QStringLiteral("power"), power);
    if (record_.isFinished()) {
        const ResultTexts& results = record_.results();
        run.insert(QStringLiteral("results"),
                   QJsonObject{{QStringLiteral("time"), results.time},
                               {QStringLiteral("average"), results.average},
                               {QStringLiteral("powerMax"), results.powerMax},
                               {QStringLiteral("energy"), results.energy}});
    }
    return run;
}

QJsonObject ClassPageModel::runsJson()
{
    // The list is rebuilt only after the library was set or changed; otherwise the cached object
    // is returned.
    if (runsKnown_)
        return runs_;
    QJsonArray list;
    int total = 0;
    if (library_) {
        const std::vector<KeptRunSummary> runs = library_->list();
        total = static_cast<int>(runs.size());
        for (const KeptRunSummary& run : runs) {
            // total counts every kept run, while list stops at kRunsListed entries, in the order
            // library_->list() gives them.
            if (list.size() >= kRunsListed)
                break;
            list.append(QJsonObject{
                {QStringLiteral("id"), static_cast<double>(run.id)},
                {QStringLiteral("when"), run.startedAt.isValid()
                                             ? run.startedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                                             : QString()},
                {QStringLiteral("condition"), run.condition},
                {QStringLiteral("time"), run.timeText},
                {QStringLiteral("mean"), run.meanPowerText},
                {QStringLiteral("peak"), run.peakPowerText},
                {QStringLiteral("energy"), run.energyText}});
        }
    }
    runs_ = {{QStringLiteral("total"), total}, {QStringLiteral("list"), list}};
    runsKnown_ = true;
    return runs_;
}

QByteArray ClassPageModel::snapshot()
{
    // Unlike push, this touches no dirty flag and not pointsSent_.
    return compact({{QStringLiteral("live"), liveJson()},
                    {QStringLiteral("run"), runJson(0)},
                    {QStringLiteral("runs"), runsJson()}});
}

ClassPageFile ClassPageModel::page()
{
    // Built on the first request, then returned from page_.
    if (page_.bytes.isEmpty()) {
        // One document, so that a page costs one request: its style and script inline, each
        // allowed by its hash and nothing else.
        const QByteArray style = resource(QStringLiteral(":/class_page/page.css"));
        const QByteArray script = resource(QStringLiteral(":/class_page/page.js"));
        QByteArray html = resource(QStringLiteral(":/class_page/page.html"));
        html.replace("<style></style>", "<style>" + style + "</style>");
        html.replace("<script></script>", "<script>" + script + "</script>");
        page_.contentType = "text/html; charset=utf-8";
        page_.bytes = html;
        // The hashes are of the same bytes inserted above, so the browser runs that inline script
        // and style and no others.
        page_.securityPolicy = "default-src 'none'; script-src " + sourceHash(script) +
                               "; style-src " + sourceHash(style) +
                               "; img-src data:; connect-src 'self' ws:; base-uri 'none';"
                               " form-action 'none'; frame-ancestors 'none'";
    }
    return page_;
}

std::optional<ClassPageFile> ClassPageModel::runFile(qint64 runId, RunFile kind)
{
    if (!library_)
        return std::nullopt;
    // The key is the id and kind plus what the file depends on: today's date for the CSV, and the
    // record's y-axis texts of every graph for the PNG. For example, run 42's CSV key is '42 csv'
    // directly followed by the ISO date.
    QString key = QStringLiteral("%1 %2").arg(runId).arg(kind == RunFile::Csv ? "csv" : "png");
    if (kind == RunFile::Csv) {
        key += today_().toString(Qt::ISODate);
    } else {
        for (const GraphId graph : kAllGraphs)
            key += QLatin1Char(' ') + record_.axes(graph).yText;
    }
    const auto cached = std::find_if(files_.begin(), files_.end(),
                                     [&key](const auto& entry) { return entry.first == key; });
    if (cached != files_.end()) {
        // A hit moves to the front, keeping the list in order of last use.
        files_.splice(files_.begin(), files_, cached);
        return files_.front().second;
    }

    const std::optional<KeptRun> run = library_->load(runId);
    // An unknown id, or a CSV that cannot be made, returns nothing and caches nothing.
    if (!run)
        return std::nullopt;
    ClassPageFile file;
    if (kind == RunFile::Csv) {
        const std::optional<QByteArray> bytes = keptRunCsv(*run, today_());
        if (!bytes)
            return std::nullopt;
        file.contentType = "text/csv; charset=Shift_JIS";
        file.bytes = *bytes;
        file.downloadName = keptRunFileStem(run->summary) + QStringLiteral(".csv");
    } else {
        file.contentType = "image/png";
        file.bytes = keptRunPng(*run, record_);
        file.downloadName = keptRunFileStem(run->summary) + QStringLiteral(".png");
    }
    // Past kFilesKept entries, the one used longest ago is dropped.
    files_.emplace_front(key, file);
    if (files_.size() > kFilesKept)
        files_.pop_back();
    return file;
}

} // namespace pelmora
