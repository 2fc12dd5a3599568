// The power rule on the two meters' latest readings, the energy summed from the shown power, and
// meters that stop sending (their readings through the receive handlers, on a clock the test
// moves).
#include "acquisition/function_codes.h"
#include "acquisition/live_power.h"
#include "acquisition/meter_silence.h"
#include "reception_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using quorvel::Annunciator;
using test::frameBytes;

const QString Volts = QStringLiteral("電\u3000圧");
const QString Amps = QStringLiteral("電\u3000流");

// A meter's latest reading as its receive handler leaves it: the name goes with the codes the
// program names; any other code leaves the name shown before.
MeterReading reading(const char* code, double value, const QString& shownBefore = {})
{
    MeterReading r;
    r.functionCode = QString::fromLatin1(code);
    r.value = value;
    const auto captions = captionsFor(r.functionCode);
    r.name = captions ? captions->name : shownBefore;
    return r;
}

// One meter on voltage and the other on current give a power, the current scaled to amperes by
// its own code, whichever meter has which; every other pair gives none. The names last shown
// judge, the codes scale.
TEST(PowerRule, OneMeterOnVoltageTheOtherOnCurrentInAmperes)
{
    struct Case
    {
        MeterReading meter1, meter2;
        const char* power; // as shown; nullptr: none
    };
    const Case cases[] = {
        {reading("DCV", 12), reading("DmA", 250), "3"},
        {reading("DmA", 250), reading("DCV", 12), "3"},
        {reading("DCV", 10), reading("DuA", 500), "0.005"},
        {reading("DuA", 123.4), reading("DCV", 10), "0.001234"},
        {reading("DuA", -500), reading("DCV", 10), "-0.005"},
        {reading("DCA", 1.5), reading("DCV", 2), "3"},
        {reading("DCA", -1.5), reading("DCV", 10), "-15"},
        // Small enough for the exponent form, which the energy reads back.
        {reading("DCV", 0.012), reading("DuA", 1.5), "1.8E-08"},
        // A code outside the table keeps the name shown before and is taken as it is.
        {reading("DCV", 12), reading("ACA", 3, Amps), "36"},
        {reading("DCV", 12), reading("AmA", 300, Amps), "3600"},
        {reading("ACV", 7, Volts), reading("AmA", 200, Amps), "1400"},
        {reading("DCV", 12), reading("DCV", 5), nullptr},
        {reading("DmA", 250), reading("DmA", 100), nullptr},
        {reading("OHM", 1000), reading("DCV", 5), nullptr},
        {MeterReading{}, reading("DmA", 250), nullptr}, // only meter 2 connected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.meter1.functionCode.toStdString() << " " << c.meter1.value << " x "
                     << c.meter2.functionCode.toStdString() << " " << c.meter2.value);
        test::RecordingDisplay display;
        std::vector<int> periods;
        LivePower live(c.meter1, c.meter2, display, [&](int ms) { periods.push_back(ms); });

        live.powerStep();
        live.energyTick();
        if (c.power == nullptr) {
            EXPECT_TRUE(display.power.isNull());
            EXPECT_EQ(live.power(), 0.0F);
            EXPECT_TRUE(periods.empty()) << "the energy timer stays off";
            EXPECT_EQ(live.energyTotal(), 0.0);
            continue;
        }
        EXPECT_EQ(display.power, QString::fromLatin1(c.power));
        EXPECT_FLOAT_EQ(live.power(), QString::fromLatin1(c.power).toFloat());
        EXPECT_EQ(periods, std::vector<int>{1000});
        // A second of the power as shown.
        EXPECT_DOUBLE_EQ(live.energyTotal(), QString::fromLatin1(c.power).toDouble());
    }
}

TEST(Energy, EachTickAddsThePowerAsShownAndShowsTheTotalInKilowattHours)
{
    MeterReading meter1 = reading("DCV", 12);
    const MeterReading meter2 = reading("DmA", 250);
    test::RecordingDisplay display;
    LivePower live(meter1, meter2, display, [](int) {});

    live.energyTick(); // before any power: nothing to add
    EXPECT_EQ(live.energyTotal(), 0.0);
    EXPECT_EQ(display.energy, "0");

    live.powerStep();
    ASSERT_EQ(display.power, "3");
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 3.0);
    EXPECT_EQ(display.energy, "8.33333333333333E-07");
    EXPECT_DOUBLE_EQ(display.energyTotal, 3.0) << "the joules go with the text";

    // A box that formats its text its own way changes nothing: the energy adds what was shown.
    display.power = QStringLiteral("30.00");
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 6.0);

    // The power of the next step from then on; a reversed current lowers the total.
    meter1 = reading("DCV", -4);
    live.powerStep();
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 5.0);

    live.startDay();
    EXPECT_EQ(live.energyTotal(), 0.0);
}

// The meters' readings through their receive handlers, and the silence watch looked at by hand.
class Power : public ::testing::Test
{
protected:
    Power()
    {
        QObject::connect(&port1, &CommControl::comm, [this] { meter1.onComm(); });
        QObject::connect(&port2, &CommControl::comm, [this] { meter2.onComm(); });
    }

    void volts(qint64 at, const char* digits)
    {
        now = at;
        port1.feed(frameBytes(digits, {Annunciator::Volt}));
    }
    void milliamps(qint64 at, const char* digits)
    {
        now = at;
        port2.feed(frameBytes(digits, {Annunciator::Ampere, Annunciator::Milli}));
    }
    // The silence watch's look at the meters, at a moment of the test's clock.
    void look(qint64 at)
    {
        now = at;
        silence.check();
    }

    test::FakeCommControl port1, port2;
    test::DirectDecoder decoder;
    test::RecordingDisplay display;
    MeterReading slot1, slot2;
    std::vector<int> periods;
    qint64 now = 0;
    // Wired as the main window wires them.
    MeterSilence silence{display, [this] { live.withdraw(); }, [this] { return now; }};
    LivePower live{slot1, slot2, display, [this](int ms) { periods.push_back(ms); },
                   [this] { return silence.anySilent(); }};
    ReceiveHandler meter1{Meter::One, port1,   decoder,
                          slot1,      display, [this] { silence.heard(Meter::One); }};
    ReceiveHandler meter2{Meter::Two, port2, decoder, slot2, display, [this] {
                              silence.heard(Meter::Two);
                              live.powerStep();
                          }};
};

TEST_F(Power, AVoltmeterFallingSilentStopsThePowerWhileTheAmmeterGoesOn)
{
    volts(0, " 12.00");
    milliamps(0, " 250.0");
    live.energyTick();
    ASSERT_DOUBLE_EQ(live.energyTotal(), 3.0);

    milliamps(1000, " 250.0");
    look(1999);
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(display.power, "3");

    // Two seconds after meter 1's last reading.
    look(2000);
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{2, -1}));
    EXPECT_EQ(display.power, "");
    EXPECT_EQ(live.power(), 0.0F); // what a timed run samples
    // Its value stays as last shown.
    EXPECT_EQ(display.value[0], "12");
    EXPECT_EQ(slot1.value, 12.0);

    // Meter 2's readings bring no power back while meter 1 is silent.
    milliamps(2100, " 300.0");
    EXPECT_EQ(display.power, "");
    EXPECT_EQ(live.power(), 0.0F);
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 3.0);
    EXPECT_EQ(display.energy, "8.33333333333333E-07");

    milliamps(12900, " 300.0");
    look(12999);
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{12, -1}));
    EXPECT_EQ(display.power, "");

    // Meter 1 is back: its value at once, the power with meter 2's next reading.
    volts(13000, " 10.00");
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(display.value[0], "10");
    milliamps(13100, " 300.0");
    EXPECT_EQ(display.power, "3");
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 6.0);
}

TEST_F(Power, AnAmmeterFallingSilentIsBackWithItsNextReading)
{
    volts(0, " 12.00");
    milliamps(0, " 250.0");
    volts(1500, " 12.00");
    look(2100);
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{-1, 2}));
    EXPECT_EQ(display.power, "");
    volts(4900, " 12.00");
    look(5000);
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{-1, 5}));

    milliamps(5100, " 500.0");
    EXPECT_EQ(display.silentFor[1], -1);
    EXPECT_EQ(display.power, "6");
    EXPECT_EQ(live.power(), 6.0F);
}

TEST_F(Power, AMeterThatNeverSentIsNotSilent)
{
    look(60000);
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{-1, -1}));
    EXPECT_FALSE(silence.anySilent());

    // Only meter 2 connected: no power (meter 1 names no quantity), and no silence of meter 1.
    milliamps(60000, " 250.0");
    look(61000);
    EXPECT_FALSE(silence.anySilent());
}

// The watch's own looks, on the steady clock and a short timing: they start with the first
// reading, and a meter falls silent once however often it is looked at.
TEST(SilenceWatch, LooksByItselfFromTheFirstReadingOn)
{
    test::RecordingDisplay display;
    int fell = 0;
    MeterSilence silence(
        display, [&] { ++fell; }, {}, SilenceTiming{100ms, 10ms});
    silence.heard(Meter::Two);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fell == 1; }, 2000));
    EXPECT_TRUE(silence.isSilent(Meter::Two));
    EXPECT_FALSE(silence.isSilent(Meter::One));
    EXPECT_EQ(display.silentFor, (std::array<int, 2>{-1, 0})); // not a second yet
    QTest::qWait(100);
    EXPECT_EQ(fell, 1);

    silence.heard(Meter::Two);
    EXPECT_EQ(display.silentFor[1], -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fell == 2; }, 2000));
}

} // namespace
} // namespace pelmora
