// Finding the meters: clean frames in a stream, and a probe that answers in time whatever the
// ports do (stream, stay silent, fail, or hang in the open).
#include "acquisition/meter_finder.h"
#include "acquisition/meter_probe.h"
#include "quorvel/frame_encoder.h"
#include "virtual_port.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Builds the raw bytes of one encoded frame. autoRange picks a range for the function and value,
// and encodeReading encodes the value on it. If either gives nothing, it records a non-fatal gtest
// failure and returns an empty vector, so the calling test goes on and fails its own expectations.
Bytes frameOf(const char* function, double value)
{
    const auto range = quorvel::autoRange(function, value);
    const auto reading = range ? quorvel::encodeReading(*range, value) : std::nullopt;
    if (!reading) {
        ADD_FAILURE() << "no frame for " << function;
        return {};
    }
    return Bytes(reading->frame.begin(), reading->frame.end());
}

// Takes the left operand by value, so the copy is extended and returned and neither argument
// changes. The tests use it to glue garbage, frame tails and whole frames into one stream.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameSpotter, FindsACleanFrameAnywhereInTheStream)
{
    const Bytes volts = frameOf("DCV", 5.0);
    // Every byte in the right place, nothing on the display: no meter shows that.
    Bytes blank;
    // Fourteen bytes whose high nibble counts up from 1 and whose low nibble is zero: k = 1 gives
    // 0x10, k = 14 gives 0xE0.
    for (std::uint8_t k = 1; k <= 14; ++k)
        blank.push_back(static_cast<std::uint8_t>(k << 4));
    // The frame without its first five bytes. Fed alone it is a frame cut short; put before a
    // whole frame it makes the spotter start mid-frame.
    const Bytes tail(volts.begin() + 5, volts.end());
    const Bytes garbage{0x13, 0x27, 0xff, 0x00, 0x1f, 0x2f, 0x3f, 0x55, 0x91};

    // A function of nullopt means the spotter must never report a frame, however many pieces it is
    // fed.
    struct Case
    {
        const char* what;
        std::vector<Bytes> pieces; // fed one after the other
        std::optional<std::string> function;
    };
    const Case cases[] = {
        {"one frame", {volts}, "DCV"},
        {"starting mid-frame", {tail + volts}, "DCV"},
        {"a byte at a time", {}, "DCV"},
        {"after garbage, split in two",
         {garbage + Bytes(volts.begin(), volts.begin() + 6), Bytes(volts.begin() + 6, volts.end())},
         "DCV"},
        {"current", {frameOf("DmA", 250)}, "DmA"},
        {"garbage only", {garbage, garbage, garbage}, std::nullopt},
        {"a frame that decodes to nothing", {blank, blank}, std::nullopt},
        {"a frame cut short", {tail}, std::nullopt},
    };
    // Each case gets a fresh FrameSpotter, so bytes left over from one case cannot complete a
    // frame in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> pieces = c.pieces;
        // An empty piece list stands for the byte-at-a-time case: garbage followed by the volts
        // frame is split into one-byte pieces here.
        if (pieces.empty())
            for (std::uint8_t b : garbage + volts)
                pieces.push_back({b});
        FrameSpotter spotter;
        std::optional<std::string> found;
        // Feeding stops at the first piece whose feed returns a function. Found stays nullopt
        // until some piece completes a frame that decodes.
        for (const Bytes& piece : pieces)
            if (!found)
                found = spotter.feed(piece.data(), piece.size());
        EXPECT_EQ(found, c.function);
    }
}

// Ports that behave as the test says, without devices. The probe threads may outlive the
// test's use of it, so what they touch is shared with them.
class FakePorts
{
public:
    // Meter streams a DCV frame over and over, Silent never yields a byte, Garbage repeats seven
    // fixed bytes, Fails returns null with an error text, and Hangs blocks in the open until
    // release is called.
    enum class Kind { Meter, Silent, Garbage, Fails, Hangs };

    // All state lives in Shared behind a shared_ptr. Each opener lambda holds its own copy of that
    // pointer, so a probe thread still inside an open keeps the state alive after the FakePorts
    // object is gone.
    explicit FakePorts(std::map<int, Kind> kinds) : shared_(std::make_shared<Shared>())
    {
        shared_->kinds = std::move(kinds);
    }
    // Releasing on destruction lets any thread blocked in a Hangs open finish instead of waiting
    // forever.
    ~FakePorts() { release(); }

    PortOpener opener() const
    {
        return [shared = shared_](const CataloguedPort& port, std::string* error) {
            return shared->open(port, error);
        };
    }

    // Lets a hanging open return.
    void release()
    {
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->released = true;
        }
        shared_->changed.notify_all();
    }

    // Returns a copy taken under the lock, because probe threads may still be appending to the
    // list.
    std::vector<int> opened() const
    {
        const std::lock_guard lock(shared_->mutex);
        return shared_->opened;
    }
    // The number of Port objects alive right now. It is an atomic counter, so it is read without
    // the mutex.
    int stillOpen() const { return *shared_->openCount; }

private:
    class Port : public ListeningPort
    {
    public:
        // Each Port adds one to the shared counter and its destructor takes one away. stillOpen
        // reaching zero therefore shows that every port handed to the probe has been destroyed.
        Port(Bytes stream, std::shared_ptr<std::atomic<int>> open)
            : stream_(std::move(stream)), open_(std::move(open))
        {
            ++*open_;
        }
        ~Port() override { --*open_; }

        std::ptrdiff_t read(std::uint8_t* into, std::size_t size,
                            std::chrono::milliseconds wait) override
        {
            // An empty stream behaves like a quiet line: it sleeps for the whole wait and reports
            // zero bytes.
            if (stream_.empty()) {
                std::this_thread::sleep_for(wait);
                return 0;
            }
            // Sleeps at most 20 ms, then hands out at most seven bytes and rotates them to the
            // back, so the stream repeats forever. With 14 bytes and size 32, reads return bytes 0
            // to 6, then 7 to 13, then 0 to 6 again.
            std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(20)));
            const std::size_t n = std::min({size, stream_.size(), std::size_t{7}});
            std::copy_n(stream_.begin(), n, into);
            std::rotate(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(n),
                        stream_.end());
            return static_cast<std::ptrdiff_t>(n);
        }

    private:
        Bytes stream_;
        std::shared_ptr<std::atomic<int>> open_;
    };

    struct Shared
    {
        // Every attempted number is recorded first, under the lock, including opens that fail or
        // hang. kinds.at throws std::out_of_range for a number the test did not list, so each test
        // must list every port the probe may open.
        std::unique_ptr<ListeningPort> open(const CataloguedPort& port, std::string* error)
        {
            std::unique_lock lock(mutex);
            opened.push_back(port.number);
            switch (kinds.at(port.number)) {
            case Kind::Meter:
                return std::make_unique<Port>(frameOf("DCV", 1.5), openCount);
            case Kind::Silent:
                return std::make_unique<Port>(Bytes{}, openCount);
            case Kind::Garbage:
                return std::make_unique<Port>(Bytes{0x12, 0x99, 0x34, 0x1e, 0x2e, 0x3e, 0x4f},
                                              openCount);
            case Kind::Fails:
                *error = "open: No such device";
                return nullptr;
            case Kind::Hangs:
                // The wait drops the lock while blocked and rechecks released on each wake. Once
                // released, the open hands back a streaming port, which the probe must then close.
                changed.wait(lock, [this] { return released; });
                return std::make_unique<Port>(frameOf("DCV", 1.5), openCount);
            }
            return nullptr;
        }

        std::map<int, Kind> kinds;
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        std::vector<int> opened;
        // Each Port keeps its own reference to this counter.
        std::shared_ptr<std::atomic<int>> openCount = std::make_shared<std::atomic<int>>(0);
    };

    std::shared_ptr<Shared> shared_;
};

// Builds a catalogued port whose second field is "COM" followed by the number, with an optional
// name and held flag.
CataloguedPort port(int number, std::string name = {}, bool held = false)
{
    return {number, "COM" + std::to_string(number), std::move(name), held};
}

// Short probe timing used by most tests here, so a whole probe takes well under a second.
constexpr ProbeTiming Quick{300ms, 800ms};

TEST(ProbeRun, SaysWhatEachPortDidAndLeavesAHangingOpenBehind)
{
    using Kind = FakePorts::Kind;
    // Ports 7 and 8 are set up as meters but must never be opened: 8 is passed as held, and 7 has
    // a Bluetooth name.
    FakePorts fakes({{1, Kind::Silent},
                     {3, Kind::Meter},
                     {4, Kind::Garbage},
                     {5, Kind::Fails},
                     {6, Kind::Hangs},
                     {7, Kind::Meter},
                     {8, Kind::Meter}});
    const auto started = std::chrono::steady_clock::now();
    // The ports are passed in descending order, so the order of the findings shows that the probe
    // sorts them.
    const std::vector<PortFinding> findings =
        probeMeters({port(8, {}, true), port(7, "Standard Serial over Bluetooth link (COM7)"),
                     port(6), port(5), port(4), port(3, "USB Serial Port"), port(1)},
                    Quick, fakes.opener());
    const auto took = std::chrono::steady_clock::now() - started;

    const std::map<int, ProbeOutcome> expected{
        {1, ProbeOutcome::NoMeter},    {3, ProbeOutcome::Meter},     {4, ProbeOutcome::NoMeter},
        {5, ProbeOutcome::OpenFailed}, {6, ProbeOutcome::NotOpened}, {7, ProbeOutcome::Skipped},
        {8, ProbeOutcome::Held}};
    ASSERT_EQ(findings.size(), expected.size());
    for (const PortFinding& f : findings) {
        SCOPED_TRACE(f.port.number);
        EXPECT_EQ(f.outcome, expected.at(f.port.number));
    }
    // With the findings sorted by number, index 1 is port 3 and index 3 is port 5.
    EXPECT_EQ(findings[0].port.number, 1); // lowest number first
    EXPECT_EQ(findings[1].function, "DCV");
    EXPECT_EQ(findings[1].port.name, "USB Serial Port");
    EXPECT_EQ(findings[3].detail, "open: No such device");
    // metersAmong keeps only Meter outcomes. Ports 7 and 8 have Meter kinds in the fake but were
    // not opened, so only port 3 counts.
    const std::vector<PortFinding> meters = metersAmong(findings);
    ASSERT_EQ(meters.size(), 1U);
    EXPECT_EQ(meters[0].port.number, 3);
    // The answer did not wait for the hanging open (it never returns by itself).
    EXPECT_LT(took, 5s);
    // Neither the Bluetooth port nor the one this program holds was touched.
    std::vector<int> opened = fakes.opened();
    // Probe threads open ports in any order, so the list is sorted before it is compared.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<int>{1, 3, 4, 5, 6}));
    // Zero here means every port the probe opened was closed before it answered, and the hanging
    // open has not yet produced a port.
    EXPECT_EQ(fakes.stillOpen(), 0);

    // When the open finally returns, the port is closed again at once.
    fakes.release();
    // After release, the hanging open returns a port. The wait passes once that port is destroyed
    // again. The list staying at five entries shows nothing was reopened, and the extra 100 ms
    // checks the count stays at zero.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fakes.stillOpen() == 0 && fakes.opened().size() == 5; }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(fakes.stillOpen(), 0);
}

TEST(MeterProbe, AnswersOnItsOwnThreadAsSoonAsEveryPortIsSettled)
{
    using Kind = FakePorts::Kind;
    FakePorts fakes({{2, Kind::Meter}, {9, Kind::Fails}});
    // The second timing value is far above the time both ports take to settle, so an answer within
    // 4 s shows the probe does not wait for the full time.
    MeterProbe probe(fakes.opener(), {300ms, 5000ms});
    std::vector<PortFinding> found;
    QThread* deliveredOn = nullptr;
    // qWaitFor spins the event loop, which lets a finished signal queued from a probe thread reach
    // this lambda.
    QObject::connect(&probe, &MeterProbe::finished, [&](const std::vector<PortFinding>& f) {
        found = f;
        deliveredOn = QThread::currentThread();
    });
    const auto started = std::chrono::steady_clock::now();
    probe.start({port(2), port(9)});
    // running is already true when start returns, so start does not block on the probe.
    EXPECT_TRUE(probe.running());
    // Both settle long before the answer is due: it comes then, not at the due time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !found.empty(); }, 4000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    // The answer arrives on the test's own thread, not on a probe thread.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_FALSE(probe.running());
    ASSERT_EQ(metersAmong(found).size(), 1U);
    EXPECT_EQ(metersAmong(found)[0].port.number, 2);
}

TEST(MeterProbe, GoingAwayWhileItListensIsSafe)
{
    using Kind = FakePorts::Kind;
    FakePorts fakes({{1, Kind::Silent}, {2, Kind::Hangs}});
    {
        // The probe is destroyed after 50 ms, while port 1 is still listening and port 2 is still
        // blocked in its open.
        MeterProbe probe(fakes.opener(), Quick);
        probe.start({port(1), port(2)});
        QTest::qWait(50);
    }
    // The threads finish without a probe to tell.
    QTest::qWait(500);
    // The threads must have finished without touching the destroyed probe. Releasing the hang then
    // lets its port be created and closed again, which brings the count back to zero.
    fakes.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fakes.stillOpen() == 0; }, 2000));
}

class ListCatalogue : public PortCatalogue
{
public:
    // A catalogue that returns the fixed list it was given, in the given order.
    explicit ListCatalogue(std::vector<CataloguedPort> ports) : ports_(std::move(ports)) {}
    std::vector<CataloguedPort> ports() const override { return ports_; }

private:
    std::vector<CataloguedPort> ports_;
};

TEST(ProbingMeterFinder, ListsTheCatalogueAndLeavesThePortsThisProgramHolds)
{
    using Kind = FakePorts::Kind;
    FakePorts fakes({{3, Kind::Meter}, {12, Kind::Meter}, {20, Kind::Silent}});
    ProbingMeterFinder finder(
        std::make_unique<ListCatalogue>(std::vector<CataloguedPort>{port(3), port(12), port(20)}),
        fakes.opener(), Quick);
    // Passing 12 as held marks that port held and leaves it unprobed, even though the fake would
    // answer as a meter there.
    const std::vector<PortFinding> findings = finder.find({12});
    ASSERT_EQ(findings.size(), 3U);
    EXPECT_EQ(findings[0].outcome, ProbeOutcome::Meter);
    EXPECT_EQ(findings[1].outcome, ProbeOutcome::Held);
    EXPECT_TRUE(findings[1].port.held);
    EXPECT_EQ(findings[2].outcome, ProbeOutcome::NoMeter);
    // The catalogue lists port 20 but not port 21.
    EXPECT_TRUE(finder.portExists(20));
    EXPECT_FALSE(finder.portExists(21));
}

TEST(ListeningPort, ListensAt2400AndLeavesTheLineAsItFoundIt)
{
    QTemporaryDir dir;
    metersim::VirtualPort meter(dir.path().toStdString(), 4);
    std::string error;
    ASSERT_TRUE(meter.plug(&error)) << error;
    // A second descriptor on the same device, used to watch the line settings from outside the
    // port under test.
    const int other = ::open(meter.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    termios line{};
    ASSERT_EQ(::tcgetattr(other, &line), 0);
    ::cfsetispeed(&line, B9600);
    ::cfsetospeed(&line, B9600);
    ASSERT_EQ(::tcsetattr(other, TCSANOW, &line), 0);

    {
        const auto port = openListeningPort({4, meter.linkPath(), {}}, &error);
        ASSERT_NE(port, nullptr) << error;
        ASSERT_EQ(::tcgetattr(other, &line), 0);
        EXPECT_EQ(::cfgetispeed(&line), static_cast<speed_t>(B2400));
        const Bytes volts = frameOf("DCV", 5);
        meter.write(volts.data(), volts.size());
        std::uint8_t got[32];
        // One frame written by the meter is read back whole, all 14 bytes, in a single read within
        // a second.
        EXPECT_EQ(port->read(got, sizeof got, 1000ms), 14);
    }
    ASSERT_EQ(::tcgetattr(other, &line), 0);
    EXPECT_EQ(::cfgetispeed(&line), static_cast<speed_t>(B9600));
    ::close(other);

    // No COM5 entry exists in the temporary directory, so the open must fail and fill in the error
    // text.
    const auto none = openListeningPort({5, dir.filePath("COM5").toStdString(), {}}, &error);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace pelmora::test
