// Runs the real main window headless on the meters of COM1 and COM2 for a given time: opens the
// ports as a user would (answering 1 and 2), repeats a timed run, reopens a port that was lost,
// and records every text shown in the two value boxes. Prints one JSON object at the end:
// CPU time and memory of this process, the texts shown that are not among the expected values,
// the longest time without a new reading on each meter, and every pause in the readings longer
// than three frames with its wall-clock times (to be laid beside meter-sim's fault log).
// With --big-view the big view is open the whole session.
//   soak-driver --seconds N [--run-seconds T] [--expect1 V,...] [--expect2 V,...] [--big-view]
#include "driver_dialogs.h"
#include "main_window/measure_controller.h"
#include "main_window/measure_live_display.h"
#include "serial/comm_control_factory.h"
#include "text/number_text.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// Kilobytes of a "Name:   123 kB" line of /proc/self/status.
long statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Bytes the program holds on the heap, in kilobytes. Qt's pixmap cache is emptied first: it
// keeps style pixmaps up to its own limit (10 MB), which is not growth of the program's own.
long heapInUseKb()
{
    QPixmapCache::clear();
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<double> numberList(const QString& text)
{
    std::vector<double> values;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values.push_back(part.toDouble());
    return values;
}

// What one value box showed over the session.
struct BoxRecord
{
    std::vector<double> expected; // empty: anything goes
    long changes = 0;
    std::set<QString> unexpected;
    qint64 longestGapMs = 0;
    qint64 lastShownWallMs = -1;
    // [from, to] in wall-clock milliseconds. Reserved up front (a pause is at least three frames
    // long) so that the record does not show up as growth of the heap it measures.
    std::vector<std::pair<qint64, qint64>> gaps;

    void shown(const QString& text)
    {
        // A silent meter's mark is no reading: the pause it stands for is timed by the next one.
        if (text.isEmpty() || text == pelmora::MeasureLiveDisplay::silentValueText())
            return;
        ++changes;
        const qint64 wallMs = QDateTime::currentMSecsSinceEpoch();
        if (lastShownWallMs >= 0) {
            longestGapMs = std::max(longestGapMs, wallMs - lastShownWallMs);
            // A frame takes 58 ms at 2400 baud; the same value twice running pauses the box too.
            if (wallMs - lastShownWallMs > 3 * 58)
                gaps.emplace_back(lastShownWallMs, wallMs);
        }
        lastShownWallMs = wallMs;
        if (expected.empty())
            return;
        const std::optional<double> v = pelmora::strictNumber(text.toStdString());
        const bool known = v && std::any_of(expected.begin(), expected.end(), [&](double e) {
                               return std::abs(*v - e) <= 1e-9 * std::max(1.0, std::abs(e));
                           });
        if (!known)
            unexpected.insert(text);
    }

    QJsonObject json() const
    {
        QJsonArray bad;
        for (const QString& t : unexpected)
            bad.append(t);
        QJsonArray pauses;
        for (const auto& [from, to] : gaps)
            pauses.append(QJsonArray{static_cast<double>(from), static_cast<double>(to)});
        return {{QStringLiteral("changes"), static_cast<double>(changes)},
                {QStringLiteral("longest_gap_ms"), static_cast<double>(longestGapMs)},
                {QStringLiteral("gaps"), pauses},
                {QStringLiteral("unexpected"), bad}};
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    double seconds = 60;
    QString runSeconds = QStringLiteral("20");
    BoxRecord boxes[2];
    const QStringList args = QApplication::arguments();
    bool bigView = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& opt = args[i];
        if (opt == QLatin1String("--big-view")) {
            bigView = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "soak-driver: %s needs a value\n", qPrintable(opt));
            return 2;
        }
        const QString& value = args[++i];
        if (opt == QLatin1String("--seconds"))
            seconds = value.toDouble();
        else if (opt == QLatin1String("--run-seconds"))
            runSeconds = value;
        else if (opt == QLatin1String("--expect1"))
            boxes[0].expected = numberList(value);
        else if (opt == QLatin1String("--expect2"))
            boxes[1].expected = numberList(value);
        else {
            std::fprintf(stderr, "soak-driver: unknown option %s\n", qPrintable(opt));
            return 2;
        }
    }

    for (BoxRecord& box : boxes)
        box.gaps.reserve(static_cast<std::size_t>(std::max(0.0, seconds)) * 6 + 64);

    DriverDialogs dialogs(runSeconds);
    pelmora::MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] { QCoreApplication::exit(0); };
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, options);
    controller.startUp();

    QElapsedTimer clock;
    clock.start();
    for (const pelmora::Meter meter : pelmora::kBothMeters) {
        const QLineEdit& box = internals(controller).valueBox(meter);
        QObject::connect(&box, &QLineEdit::textChanged, &box, [&, meter](const QString& text) {
            boxes[pelmora::indexOf(meter)].shown(text);
        });
    }

    internals(controller).pressPortSet();
    if (!internals(controller).port(pelmora::Meter::One).portOpen() || !internals(controller).port(pelmora::Meter::Two).portOpen()) {
        std::fprintf(stderr, "soak-driver: the ports did not open\n");
        return 1;
    }
    // The big view open beside the main window, as on a projector, for the whole session; it is
    // on the screen before the figures start, as the main window is.
    if (bigView) {
        controller.window().findChild<QPushButton*>(QStringLiteral("cmdBigView"))->click();
        QApplication::processEvents();
    }
    const long rssStartKb = statusKb("VmRSS");
    const double cpuStart = cpuSeconds();
    internals(controller).pressMeasure();

    long runsStarted = 1;
    long reopens = 0;
    std::vector<long> rssKb;
    std::vector<long> heapKb;
    int heapCountdown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        rssKb.push_back(statusKb("VmRSS"));
        // From the end of the second run on: by then every window has been built, shown and
        // shown again, and the heap has settled.
        if (runsStarted > 2 && heapCountdown-- == 0) {
            heapKb.push_back(heapInUseKb());
            heapCountdown = 9;
        }
        // A lost meter is taken up again as a user would: the port button.
        if (!internals(controller).port(pelmora::Meter::One).portOpen() || !internals(controller).port(pelmora::Meter::Two).portOpen()) {
            internals(controller).pressPortSet();
            ++reopens;
        }
        // The run ended: the next one.
        if (!internals(controller).runTimer().isEnabled()) {
            internals(controller).pressMeasure();
            ++runsStarted;
        }
    });
    watch.start(1000);
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();

    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpuStart;
    // RSS over the first and the last sixth of the session (at least one sample each).
    const auto meanOf = [](auto first, auto last) {
        double sum = 0;
        long n = 0;
        for (auto it = first; it != last; ++it, ++n)
            sum += static_cast<double>(*it);
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const auto firstPart = [&](const std::vector<long>& samples) {
        const auto part = static_cast<long>(std::max<std::size_t>(1, samples.size() / 6));
        return samples.empty() ? 0.0 : meanOf(samples.begin(), samples.begin() + part);
    };
    const auto lastPart = [&](const std::vector<long>& samples) {
        const auto part = static_cast<long>(std::max<std::size_t>(1, samples.size() / 6));
        return samples.empty() ? 0.0 : meanOf(samples.end() - part, samples.end());
    };

    QJsonObject report{
        {QStringLiteral("seconds"), elapsed},
        {QStringLiteral("cpu_seconds"), cpu},
        {QStringLiteral("cpu_percent_of_core"), elapsed > 0 ? 100.0 * cpu / elapsed : 0.0},
        {QStringLiteral("rss_start_kb"), static_cast<double>(rssStartKb)},
        {QStringLiteral("rss_end_kb"), static_cast<double>(statusKb("VmRSS"))},
        {QStringLiteral("rss_first_part_kb"), firstPart(rssKb)},
        {QStringLiteral("rss_last_part_kb"), lastPart(rssKb)},
        {QStringLiteral("heap_first_part_kb"), firstPart(heapKb)},
        {QStringLiteral("heap_last_part_kb"), lastPart(heapKb)},
        {QStringLiteral("heap_samples"), static_cast<double>(heapKb.size())},
        {QStringLiteral("peak_rss_kb"), static_cast<double>(statusKb("VmHWM"))},
        {QStringLiteral("runs_started"), static_cast<double>(runsStarted)},
        {QStringLiteral("port_reopens"), static_cast<double>(reopens)},
        {QStringLiteral("meter1"), boxes[0].json()},
        {QStringLiteral("meter2"), boxes[1].json()},
        {QStringLiteral("messages"), dialogs.messages},
        {QStringLiteral("big_view"), bigView},
    };
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
