// Finding the meters in the real program's way (ProbingMeterFinder on the user-interface
// thread): how long the answer takes with N ports listed, and the longest the thread stood
// still meanwhile. Two ports stream meter frames, one hangs in its open (a FIFO opened for
// reading), the rest are silent pseudo-terminals: the worst case, as silent ports are listened
// to for the whole time.
//   bench_probe [--benchmark_filter=...]     (headless unless QT_QPA_PLATFORM says otherwise)
#include "acquisition/meter_finder.h"
#include "quorvel/frame_encoder.h"
#include "serial/port_catalogue_posix.h"
#include "virtual_port.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> frame(const char* function, double value)
{
    const auto range = quorvel::autoRange(function, value);
    const auto reading = range ? quorvel::encodeReading(*range, value) : std::nullopt;
    if (!reading)
        throw std::runtime_error("no frame");
    return {reading->frame.begin(), reading->frame.end()};
}

// The ports of one round: COM1 and COM2 stream, COM3 is a FIFO, COM4… are silent.
class Ports
{
public:
    explicit Ports(int count)
    {
        if (!dir_.isValid() || !empty_.isValid())
            throw std::runtime_error("no temporary folder");
        const std::string dir = dir_.path().toStdString();
        for (int n = 1; n <= count; ++n) {
            if (n == 3) {
                fifo_ = dir + "/COM3";
                if (::mkfifo(fifo_.c_str(), 0600) != 0)
                    throw std::runtime_error("no FIFO");
                continue;
            }
            auto port = std::make_unique<metersim::VirtualPort>(dir, n);
            std::string error;
            if (!port->plug(&error))
                throw std::runtime_error(error);
            ports_.push_back(std::move(port));
        }
        // Back to back, as a meter at 2400 baud: one frame every 58 ms.
        writer_ = std::thread([this] {
            const auto volts = frame("DCV", 5);
            const auto amps = frame("DmA", 250);
            while (!stop_) {
                ports_[0]->write(volts.data(), volts.size());
                if (ports_.size() > 1)
                    ports_[1]->write(amps.data(), amps.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(58));
            }
        });
    }
    ~Ports()
    {
        stop_ = true;
        writer_.join();
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    std::unique_ptr<pelmora::PortCatalogue> catalogue() const
    {
        return std::make_unique<pelmora::PosixPortCatalogue>(pelmora::PosixPortRoots{
            empty_.path().toStdString(), empty_.path().toStdString(), dir_.path().toStdString()});
    }

    // The program's opener, but a FIFO is opened as a hanging driver would keep it.
    static pelmora::PortOpener opener()
    {
        return [](const pelmora::CataloguedPort& port,
                  std::string* error) -> std::unique_ptr<pelmora::ListeningPort> {
            struct stat info
            {
            };
            if (::stat(port.device.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
                const int fd = ::open(port.device.c_str(), O_RDONLY);
                if (fd >= 0)
                    ::close(fd);
                *error = "FIFO";
                return nullptr;
            }
            return pelmora::openListeningPort(port, error);
        };
    }

private:
    QTemporaryDir dir_;
    QTemporaryDir empty_;
    std::vector<std::unique_ptr<metersim::VirtualPort>> ports_;
    std::string fifo_;
    std::thread writer_;
    std::atomic<bool> stop_{false};
};

void BM_ProbeAnswer(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double worstStallMs = 0;
    double answerMs = 0;
    std::size_t meters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ports ports(count);
        pelmora::ProbingMeterFinder finder(ports.catalogue(), Ports::opener());
        // A tick every millisecond on the user-interface thread; the longest gap between two
        // is the longest the thread stood still.
        QElapsedTimer sinceTick;
        double stallMs = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stallMs = std::max(stallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start(1);
        sinceTick.start();
        state.ResumeTiming();

        const auto started = Clock::now();
        const std::vector<pelmora::PortFinding> findings = finder.find({});
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        state.SetIterationTime(seconds);
        stallMs = std::max(stallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        ticker.stop();

        worstStallMs = std::max(worstStallMs, stallMs);
        answerMs = std::max(answerMs, seconds * 1000);
        meters = pelmora::metersAmong(findings).size();
    }
    state.counters["answer_ms"] = answerMs;
    state.counters["ui_longest_stall_ms"] = worstStallMs;
    state.counters["meters_found"] = static_cast<double>(meters);
}
BENCHMARK(BM_ProbeAnswer)
    ->Arg(10)
    ->Arg(40)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
