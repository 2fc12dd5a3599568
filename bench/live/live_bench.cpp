// Live readings in the real program, on virtual meter ports: how long a frame takes from its
// last byte on the pseudo-terminal to the meter's value box, and whether both ports keep up
// with a flood at a hundred times the meters' line rate.
//   bench_live [--benchmark_filter=...]     (headless unless QT_QPA_PLATFORM says otherwise)
#include "com/self_registration.h"
#include "main_window/measure_controller.h"
#include "quorvel/frame_encoder.h"
#include "serial/comm_control_factory.h"
#include "serial/serial_comm_control.h"
#include "virtual_port.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <deque>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The port button asks for the two port numbers; nothing else is asked.
class PortAnswers : public pelmora::Dialogs
{
public:
    // Each call hands out the next queued answer, "1" and then "2", and an empty string once the
    // queue is spent, so the port button's two questions get the two port numbers in that order.
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        return answers_.empty() ? QString() : takeFirst();
    }
    pelmora::MessageResult messageBox(const QString&, const QString&, pelmora::MessageIcon,
                                      pelmora::MessageButtons,
                                      pelmora::MessageResult defaultButton) override
    {
        // Any message box is answered with its own default button, so nothing waits for a click.
        return defaultButton;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString folderName(const QString&, const QString&) override { return {}; }

private:
    QString takeFirst()
    {
        QString a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // Queue order matters: the first inputBox call receives "1" and the second receives "2".
    std::deque<QString> answers_{QStringLiteral("1"), QStringLiteral("2")};
};

// Builds the 14 bytes a meter would send for this function and value. autoRange picks a range and
// encodeReading encodes the value in it. If either gives nothing, it throws, so a benchmark fails
// at setup rather than writing an empty frame.
QByteArray frame(const char* function, double value)
{
    const auto range = quorvel::autoRange(function, value);
    const auto reading = range ? quorvel::encodeReading(*range, value) : std::nullopt;
    if (!reading)
        throw std::runtime_error("no frame");
    return QByteArray(reinterpret_cast<const char*>(reading->frame.data()), 14);
}

// The program with both ports open on virtual meters, the component registered in a store of
// its own.
class LiveProgram
{
public:
    LiveProgram()
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        // Both variables are set before registration and before the ports are made, so the
        // registry and the port folder lie inside dir_ and are removed with it.
        qputenv("PELMORA_PORT_DIR", dir_.filePath(QStringLiteral("ports")).toUtf8());
        qputenv("PELMORA_REGISTRY", dir_.filePath(QStringLiteral("registry")).toUtf8());
        const auto registered = pelmora::com::callSelfRegistration(QUORVEL_LIBRARY_PATH, false);
        if (!registered.status.ok())
            throw std::runtime_error(registered.status.description);
        const std::string ports = dir_.filePath(QStringLiteral("ports")).toStdString();
        // Meters 1 and 2 are plugged before the controller starts, because pressPortSet opens the
        // ports whose numbers PortAnswers gives, 1 and then 2.
        for (int n : {1, 2}) {
            meters_.push_back(std::make_unique<metersim::VirtualPort>(ports, n));
            std::string error;
            if (!meters_.back()->plug(&error))
                throw std::runtime_error(error);
        }
        pelmora::MeasureController::Options options;
        // Empty callbacks keep these two actions from doing anything while the benchmark runs.
        options.holdTitle = [] {};
        options.endProgram = [] {};
        controller_ = std::make_unique<pelmora::MeasureController>(&pelmora::makeCommControl,
                                                                   dialogs_, options);
        controller_->startUp();
        internals(*controller_).pressPortSet();
        if (!internals(*controller_).port(pelmora::Meter::One).portOpen() || !internals(*controller_).port(pelmora::Meter::Two).portOpen())
            throw std::runtime_error("ports not opened");
    }

    pelmora::MeasureController& controller() { return *controller_; }
    // n is 1 or 2, and meters_[0] holds meter 1.
    metersim::VirtualPort& meter(int n) { return *meters_[static_cast<std::size_t>(n - 1)]; }
    const QLineEdit& value(int n)
    {
        // Any n other than 1 gives meter 2's box.
        return internals(*controller_).valueBox(n == 1 ? pelmora::Meter::One : pelmora::Meter::Two);
    }
    pelmora::SerialCommControl& comm(int n)
    {
        // Reaches the serial control through its concrete type for inBufferCount, which
        // BM_FloodBothPorts samples. n follows the same rule as value: 1, or else meter 2.
        return static_cast<pelmora::SerialCommControl&>(n == 1 ? internals(*controller_).port(pelmora::Meter::One)
                                                               : internals(*controller_).port(pelmora::Meter::Two));
    }

    static std::size_t write(metersim::VirtualPort& port, const QByteArray& bytes)
    {
        // Returns how many bytes the pseudo-terminal took, which may be fewer than were given.
        // BM_FloodBothPorts counts the shortfall as refused.
        return port.write(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()));
    }

private:
    // Declared first, so it is destroyed last. controller_ goes before the virtual ports, and both
    // go before the folder holding the ports and registry is removed.
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<metersim::VirtualPort>> meters_;
    PortAnswers dialogs_;
    std::unique_ptr<pelmora::MeasureController> controller_;
};

// Takes a copy, so the sort leaves the caller's order alone. The index is floor(p*(n-1)): for 500
// values, p=0.5 gives 249, p=0.99 gives 494 and p=1.0 gives 499, the maximum. An empty vector
// gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[i];
}

// Last byte of a frame written to the meter's pseudo-terminal until its value box changed.
void BM_FrameToDisplayLatency(benchmark::State& state)
{
    // Argument 1 sends DCV frames to meter 1, and argument 2 sends DmA frames to meter 2.
    const int n = static_cast<int>(state.range(0));
    LiveProgram program;
    const QLineEdit& box = program.value(n);
    const char* function = n == 1 ? "DCV" : "DmA";
    // Alternating values, so that every frame changes the text.
    const QByteArray frames[] = {frame(function, 12.34), frame(function, 23.45)};

    QEventLoop loop;
    Clock::time_point changedAt;
    // The first text change stamps the time and leaves loop.exec() with 0. The timer leaves it
    // with 1, which marks a frame that was never shown.
    QObject::connect(&box, &QLineEdit::textChanged, [&] {
        changedAt = Clock::now();
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&] { loop.exit(1); });

    std::vector<double> latencies;
    std::size_t i = 0;
    for (auto _ : state) {
        const QByteArray& f = frames[i++ % 2];
        LiveProgram::write(program.meter(n), f);
        // Stamped after write returns, so timing starts once the last byte is in the
        // pseudo-terminal.
        const Clock::time_point written = Clock::now();
        // Gives each frame a one-second limit. The timer is stopped after each success so it
        // cannot fire into the next wait.
        timeout.start(1000);
        if (loop.exec() != 0) {
            state.SkipWithError("a frame was not shown");
            break;
        }
        timeout.stop();
        const double seconds = std::chrono::duration<double>(changedAt - written).count();
        // With UseManualTime, only this span counts toward the result, not the write or the timer
        // setup.
        state.SetIterationTime(seconds);
        // Kept in microseconds for the counters below.
        latencies.push_back(seconds * 1e6);
    }
    state.counters["median_us"] = percentile(latencies, 0.5);
    state.counters["p99_us"] = percentile(latencies, 0.99);
    state.counters["max_us"] = percentile(latencies, 1.0);
}
BENCHMARK(BM_FrameToDisplayLatency)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Both meters sending back to back at 100 x 2400 baud (24000 bytes/s each) for ten seconds.
// No backlog growth: the bytes waiting in each control stay small and every frame is shown.
void BM_FloodBothPorts(benchmark::State& state)
{
    // Dividing the baud by 10 gives bytes: 100 × 2400 / 10 = 24000 bytes/s. A 14-byte frame is
    // therefore due every 14/24000 ≈ 583 µs on each port.
    constexpr double kBytesPerSecond = 100 * 2400 / 10.0;
    constexpr double kFramePeriod = 14 / kBytesPerSecond;
    const double seconds = static_cast<double>(state.range(0));

    LiveProgram program;
    const QByteArray frames1[] = {frame("DCV", 12.34), frame("DCV", 23.45)};
    const QByteArray frames2[] = {frame("DmA", 250.1), frame("DmA", 260.2)};
    // Counts text changes per box. The alternating pairs below make each shown frame change its
    // box's text.
    long shown[2] = {0, 0};
    QObject::connect(&program.value(1), &QLineEdit::textChanged, [&] { ++shown[0]; });
    QObject::connect(&program.value(2), &QLineEdit::textChanged, [&] { ++shown[1]; });

    for (auto _ : state) {
        // Shared between the meter thread and this thread, hence atomic.
        std::atomic<bool> done{false};
        std::atomic<long> sent{0};
        std::atomic<long> refused{0};
        // The meters' side runs on its own clock, as real meters do.
        std::thread meters([&] {
            const auto start = Clock::now();
            for (long k = 0;; ++k) {
                // Each due time is counted from start, not from the previous write, so a late
                // wake-up does not push later frames back. At 10 s that is k = 0 … 17142, about
                // 17143 frames per port.
                const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(k * kFramePeriod));
                if (due - start >= std::chrono::duration<double>(seconds))
                    break;
                std::this_thread::sleep_until(due);
                const std::size_t a = LiveProgram::write(program.meter(1), frames1[k % 2]);
                const std::size_t b = LiveProgram::write(program.meter(2), frames2[k % 2]);
                // Each tick offers 28 bytes, 14 per port, and whatever write didn't take is
                // counted as refused.
                refused += static_cast<long>(28 - a - b);
                ++sent;
            }
            done = true;
        });

        std::vector<double> waiting; // bytes waiting in the two controls, sampled
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            // Records the sum of bytes waiting in both controls every 100 ms, about 100 samples
            // over ten seconds.
            waiting.push_back(program.comm(1).inBufferCount() + program.comm(2).inBufferCount());
        });
        sampler.start(100);
        // Events are processed in slices of up to 50 ms while the meter thread writes, so the
        // program reads and shows frames during the flood.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        sampler.stop();
        // done is set just before the thread returns, so join waits only briefly.
        meters.join();
        // What is still on its way after the last frame was written.
        const auto drainStart = Clock::now();
        // Allows up to two more seconds for both boxes to catch up with sent. drain_s records how
        // long that took.
        while ((shown[0] < sent || shown[1] < sent) &&
               Clock::now() - drainStart < std::chrono::seconds(2))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double drain = std::chrono::duration<double>(Clock::now() - drainStart).count();

        // The means of the first and second halves of the samples are compared: a second half well
        // above the first would show a growing backlog.
        const std::size_t half = waiting.size() / 2;
        // Returns 0 for an empty range, as for the first half when only one sample was taken.
        const auto meanOf = [](auto first, auto last) {
            return first == last ? 0.0
                                 : std::accumulate(first, last, 0.0) /
                                       static_cast<double>(std::distance(first, last));
        };
        state.counters["frames_sent_per_port"] = static_cast<double>(sent);
        state.counters["frames_shown_1"] = static_cast<double>(shown[0]);
        state.counters["frames_shown_2"] = static_cast<double>(shown[1]);
        state.counters["bytes_refused_by_pty"] = static_cast<double>(refused);
        state.counters["waiting_max_B"] =
            waiting.empty() ? 0 : *std::max_element(waiting.begin(), waiting.end());
        state.counters["waiting_mean_1st_half_B"] =
            meanOf(waiting.begin(), waiting.begin() + static_cast<long>(half));
        state.counters["waiting_mean_2nd_half_B"] =
            meanOf(waiting.begin() + static_cast<long>(half), waiting.end());
        state.counters["drain_s"] = drain;
    }
}
// One ten-second run, timed by the wall clock, since most of it is spent sleeping or in the event
// loop.
BENCHMARK(BM_FloodBothPorts)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
