// The class page under a class: the real program on two virtual meters sending at their line
// rate, every frame a new value, and 40 pages following it over WebSockets on the loopback (in a
// thread of their own, so that their work is not counted as the program's). Measures, in one run:
//   - frame → client: from the moment the program shows a frame's value to the moment a page
//     receives the update carrying it (p50, p95, max over every value the pages receive);
//   - the program's CPU (its one thread) with sharing off, then on with the 40 pages connected.
//   bench_class_page [--benchmark_filter=...]     (headless unless QT_QPA_PLATFORM says otherwise)
#include "class_page/class_page_sharing.h"
#include "com/self_registration.h"
#include "main_window/measure_controller.h"
#include "quorvel/frame_encoder.h"
#include "serial/comm_control_factory.h"
#include "virtual_port.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 40;
// 14 bytes of 10 bits at 2400 baud is about 0.058 s, or roughly 17 frames a second per meter.
constexpr double kFramePeriod = 14 * 10 / 2400.0; // 14 bytes of 10 bits at 2400 baud

class PortAnswers : public pelmora::Dialogs
{
public:
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        // Each call answers the other of "1" and "2", starting with "1" because next_ starts at 2.
        next_ = next_ == 1 ? 2 : 1;
        return QString::number(next_);
    }
    pelmora::MessageResult messageBox(const QString&, const QString&, pelmora::MessageIcon,
                                      pelmora::MessageButtons, pelmora::MessageResult d) override
    {
        // Message boxes take their default answer; the file and folder dialogs answer with
        // nothing.
        return d;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }

private:
    int next_ = 2;
};

QByteArray frame(const char* function, double value)
{
    // The reading is encoded in a range chosen for the value; if no range or no encoding is found,
    // there is no frame and the call throws.
    const auto range = quorvel::autoRange(function, value);
    const auto reading = range ? quorvel::encodeReading(*range, value) : std::nullopt;
    if (!reading)
        throw std::runtime_error("no frame");
    return QByteArray(reinterpret_cast<const char*>(reading->frame.data()), 14);
}

double threadCpuSeconds()
{
    timespec t{};
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, so the sending and page threads stay
    // out of the program's figure when this is called on the main thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// When the program showed each value text, per meter; read by the pages' thread.
class ShownAt : public pelmora::LiveDisplay
{
public:
    void showValue(pelmora::Meter meter, const QString& text) override
    {
        const std::lock_guard lock(mutex_);
        // try_emplace keeps the first time a text was shown; showing the same text again does not
        // move that time.
        shown_[pelmora::indexOf(meter)].try_emplace(text, Clock::now());
    }
    void showCaptions(pelmora::Meter, const pelmora::FunctionCaptions&) override {}
    void showDroppedFrames(pelmora::Meter, long, const QString&) override {}
    void showSilence(pelmora::Meter, int) override {}
    void showHeard(pelmora::Meter) override {}
    void showPower(const QString&) override {}
    void showEnergy(const QString&, double) override {}

    // Called from the pages' thread, under the same mutex as showValue.
    std::optional<Clock::time_point> at(int meter, const QString& text)
    {
        const std::lock_guard lock(mutex_);
        const auto found = shown_[static_cast<std::size_t>(meter)].find(text);
        return found == shown_[static_cast<std::size_t>(meter)].end() ? std::nullopt
                                                                      : std::optional(found->second);
    }

private:
    std::mutex mutex_;
    // One map per meter, indexed 0 and 1.
    std::map<QString, Clock::time_point> shown_[2];
};

// The class's pages, in their own thread.
class Pages : public QObject
{
public:
    Pages(ShownAt& shown, QUrl url) : shown_(shown), url_(std::move(url)) {}

    void open()
    {
        for (int i = 0; i < kPages; ++i) {
            auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
            // Shared by the lambda: the values this socket last saw, so each value is timed once
            // per page when it changes.
            auto last = std::make_shared<std::array<QString, 2>>();
            connect(socket, &QWebSocket::connected, this, [this] { ++connected; });
            connect(socket, &QWebSocket::disconnected, this, [this] { ++disconnected; });
            connect(socket, &QWebSocket::textMessageReceived, this, [this, last](const QString& message) {
                const auto now = Clock::now();
                ++messages;
                // Messages are counted at all times, latencies only while measuring.
                if (!measuring)
                    return;
                const QJsonObject live =
                    QJsonDocument::fromJson(message.toUtf8()).object()[QStringLiteral("live")].toObject();
                const QJsonArray meters = live[QStringLiteral("meters")].toArray();
                for (int m = 0; m < meters.size() && m < 2; ++m) {
                    const QString value = meters[m].toObject()[QStringLiteral("value")].toString();
                    // An empty value, or one this page has already timed, adds no sample.
                    if (value.isEmpty() || value == (*last)[static_cast<std::size_t>(m)])
                        continue;
                    (*last)[static_cast<std::size_t>(m)] = value;
                    // A value with no recorded showing time is not timed.
                    if (const auto at = shown_.at(m, value)) {
                        const std::lock_guard lock(mutex);
                        latencies.push_back(std::chrono::duration<double, std::milli>(now - *at).count());
                    }
                }
            });
            socket->open(url_);
        }
    }

    // Atomic because the pages' thread writes these and the main thread reads them.
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::atomic<long> messages{0};
    std::atomic<bool> measuring{false};
    std::mutex mutex;
    // Guarded by mutex; written in the pages' thread and copied by the main thread after the
    // phase.
    std::vector<double> latencies;

private:
    ShownAt& shown_;
    QUrl url_;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is truncated: with 11 values, p = 0.95 gives index 9 (0.95 × 10 = 9.5), and p = 1
    // gives the largest value. With no values the result is 0.
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// The program's event loop, as it runs in the program, for a while.
void runFor(double seconds)
{
    QEventLoop loop;
    // A nested event loop runs the program's timers and sockets on this thread until the single
    // shot quits it.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_ClassPageFortyPages(benchmark::State& state)
{
    // The phase length in seconds comes from the benchmark argument (20 below).
    const double phaseSeconds = static_cast<double>(state.range(0));
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // The port, registry and state locations all point into the temporary folder.
    qputenv("PELMORA_PORT_DIR", dir.filePath(QStringLiteral("ports")).toUtf8());
    qputenv("PELMORA_REGISTRY", dir.filePath(QStringLiteral("registry")).toUtf8());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    const auto registered = pelmora::com::callSelfRegistration(QUORVEL_LIBRARY_PATH, false);
    if (!registered.status.ok()) {
        state.SkipWithError("the component did not register");
        return;
    }
    std::vector<std::unique_ptr<metersim::VirtualPort>> meters;
    for (int n : {1, 2}) {
        meters.push_back(std::make_unique<metersim::VirtualPort>(
            dir.filePath(QStringLiteral("ports")).toStdString(), n));
        std::string error;
        if (!meters.back()->plug(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    PortAnswers dialogs;
    pelmora::MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] {};
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, options);
    controller.startUp();
    auto internals = pelmora::internals(controller);
    // Null when this build's class sharing is not a ClassPageSharing, and the run is skipped.
    auto* sharing = dynamic_cast<pelmora::ClassPageSharing*>(internals.classSharing());
    if (sharing == nullptr) {
        state.SkipWithError("no class page in this build");
        return;
    }
    // Only the loopback network is offered, so the pages connect over the loopback address.
    sharing->setNetworks([] {
        return std::vector<pelmora::NetworkChoice>{
            {QStringLiteral("lo"), QStringLiteral("lo"), QHostAddress(QHostAddress::LocalHost)}};
    });
    ShownAt shown;
    // Every value text the program shows now gets a time in shown.
    internals.live().displays().attach(shown);
    internals.pressPortSet();

    // The meters, on their own clock: every frame a value not sent before.
    std::atomic<bool> stop{false};
    std::thread sending([&] {
        const auto start = Clock::now();
        for (long k = 0; !stop; ++k) {
            // Each frame's time is counted from the start, so a late wake-up does not push later
            // frames back.
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(k * kFramePeriod)));
            // The values cycle through 1000 steps: 1.000 to 1.999 on the volt meter and 100.0 to
            // 199.9 on the milliamp meter.
            const QByteArray volts = frame("DCV", 1.0 + static_cast<double>(k % 1000) * 0.001);
            const QByteArray milliamps = frame("DmA", 100.0 + static_cast<double>(k % 1000) * 0.1);
            meters[0]->write(reinterpret_cast<const std::uint8_t*>(volts.constData()), 14);
            meters[1]->write(reinterpret_cast<const std::uint8_t*>(milliamps.constData()), 14);
        }
    });

    for (auto _ : state) {
        runFor(2); // both meters shown, the energy timer going

        double cpu = threadCpuSeconds();
        auto wall = Clock::now();
        runFor(phaseSeconds);
        // Share of one CPU over the phase: 0.4 s of CPU in 20 s of wall time gives 0.02, reported
        // as 2 %.
        const double offShare = (threadCpuSeconds() - cpu) /
                                std::chrono::duration<double>(Clock::now() - wall).count();

        sharing->start();
        QThread thread;
        // The page's http address becomes a ws address with "live" appended.
        Pages pages(shown, QUrl(sharing->address().replace(QStringLiteral("http:"), QStringLiteral("ws:")) +
                                QStringLiteral("live")));
        // Moved before open is invoked, so the sockets are created in the pages' thread and handle
        // their events there.
        pages.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(&pages, [&pages] { pages.open(); });
        // Waits at most 100 × 0.1 s for all 40 pages, running the program's loop meanwhile because
        // the server answers on this thread.
        for (int i = 0; i < 100 && pages.connected < kPages; ++i)
            runFor(0.1);
        runFor(1);

        // Counting and CPU time both start from this point, after the extra second for the pages
        // to settle.
        pages.measuring = true;
        const long messagesBefore = pages.messages;
        cpu = threadCpuSeconds();
        wall = Clock::now();
        runFor(phaseSeconds);
        const double onSeconds = std::chrono::duration<double>(Clock::now() - wall).count();
        const double onShare = (threadCpuSeconds() - cpu) / onSeconds;
        pages.measuring = false;
        const long messages = pages.messages - messagesBefore;
        // Pages connected and not disconnected again by the end of the on phase.
        const int stillConnected = pages.connected - pages.disconnected;

        // Sharing stops before the sockets are aborted in their own thread; the blocking call
        // returns only once every socket is aborted, before the thread is told to quit.
        sharing->stop();
        QMetaObject::invokeMethod(&pages, [&pages] {
            for (QWebSocket* socket : pages.findChildren<QWebSocket*>())
                socket->abort();
        }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();

        std::vector<double> latencies;
        {
            // Copied under the mutex.
            const std::lock_guard lock(pages.mutex);
            latencies = pages.latencies;
        }
        state.counters["pages_connected"] = static_cast<double>(stillConnected);
        // Updates received per page per second during the on phase.
        state.counters["updates_per_page_per_s"] = static_cast<double>(messages) / kPages / onSeconds;
        state.counters["values_timed"] = static_cast<double>(latencies.size());
        state.counters["frame_to_client_p50_ms"] = percentile(latencies, 0.5);
        state.counters["frame_to_client_p95_ms"] = percentile(latencies, 0.95);
        state.counters["frame_to_client_max_ms"] = percentile(latencies, 1.0);
        state.counters["cpu_sharing_off_pct"] = offShare * 100;
        state.counters["cpu_sharing_on_pct"] = onShare * 100;
        state.counters["cpu_difference_pct"] = (onShare - offShare) * 100;
        // The reported iteration time is the wall time of the on phase.
        state.SetIterationTime(onSeconds);
    }
    // The meters stop only after the iteration, and the thread is joined before the ports go.
    stop = true;
    sending.join();
}
// A single iteration with 20-second phases, timed manually and reported in seconds.
BENCHMARK(BM_ClassPageFortyPages)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
