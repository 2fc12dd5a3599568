// Power from the two meters, the energy summed from the shown power, and meters that stop
// sending (on a clock the test moves).
#include "acquisition/live_power.h"
#include "acquisition/meter_silence.h"
#include "reception_fixture.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using quorvel::Annunciator;
using test::frameBytes;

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

TEST_F(Power, VoltsTimesMilliampsAndOneTick)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    EXPECT_TRUE(display.power.isEmpty()); // meter 1 never runs the power step
    port2.feed(frameBytes(" 250.0", {Annunciator::Ampere, Annunciator::Milli}));
    EXPECT_EQ(live.power(), 3.0F);
    EXPECT_EQ(display.power, "3");
    EXPECT_EQ(periods, std::vector<int>{1000});
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 3.0);
    EXPECT_EQ(display.energy, "8.33333333333333E-07");
}

TEST_F(Power, CurrentOnMeterOneAndFactorsFollowTheCode)
{
    port1.feed(frameBytes(" 123.4", {Annunciator::Ampere, Annunciator::Micro}));
    port2.feed(frameBytes(" 10.00", {Annunciator::Volt}));
    EXPECT_EQ(display.power, "0.001234");
    port1.feed(frameBytes("-1.500", {Annunciator::Ampere}));
    port2.feed(frameBytes(" 10.00", {Annunciator::Volt}));
    EXPECT_EQ(display.power, "-15");
    live.energyTick();
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), -30.0); // a reversed current lowers the total
}

TEST_F(Power, NeedsOneVoltageAndOneCurrent)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    port2.feed(frameBytes(" 5.000", {Annunciator::Volt}));
    EXPECT_TRUE(display.power.isEmpty());
    EXPECT_TRUE(periods.empty());
    live.energyTick(); // never started in the program; the sum of nothing stays 0
    EXPECT_EQ(live.energyTotal(), 0.0);
}

TEST_F(Power, CodeOutsideTableKeepsTheOldCaptionsJudging)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    port2.feed(frameBytes(" 2.000", {Annunciator::Ampere}));
    EXPECT_EQ(display.power, "24");
    // Meter 2 switched to AC amps: no caption change, the power step still runs with the
    // new value (scaled by its own code, which is none of the current factors).
    port2.feed(frameBytes(" 3.000", {Annunciator::Ampere, Annunciator::AC}));
    EXPECT_EQ(display.power, "36");
}

TEST_F(Power, SmallPowerIsReadBackWithItsExponent)
{
    port1.feed(frameBytes(" 0.012", {Annunciator::Volt}));
    port2.feed(frameBytes(" 001.5", {Annunciator::Ampere, Annunciator::Micro}));
    EXPECT_EQ(display.power, "1.8E-08");
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 1.8E-08);
}

TEST_F(Power, EnergyAddsThePowerAsShownNotWhatTheBoxHoldsLater)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    port2.feed(frameBytes(" 250.0", {Annunciator::Ampere, Annunciator::Milli}));
    ASSERT_EQ(display.power, "3");
    display.power = QStringLiteral("30.00"); // a box that formats its text its own way
    live.energyTick();
    EXPECT_DOUBLE_EQ(live.energyTotal(), 3.0);
}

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

} // namespace
} // namespace pelmora
