// Power from the two meters and the energy summed from the shown power.
#include "live_power.h"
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

    test::FakeCommControl port1, port2;
    test::DirectDecoder decoder;
    test::RecordingDisplay display;
    MeterSlot slot1, slot2;
    float power = 0;
    double energy = 0;
    std::vector<int> periods;
    LivePower live{slot1, slot2, display, power, energy, [this](int ms) { periods.push_back(ms); }};
    ReceiveHandler meter1{Meter::One, port1, decoder, slot1, display};
    ReceiveHandler meter2{Meter::Two, port2, decoder, slot2, display, [this] { live.powerStep(); }};
};

TEST_F(Power, VoltsTimesMilliampsAndOneTick)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    EXPECT_TRUE(display.power.isEmpty()); // meter 1 never runs the power step
    port2.feed(frameBytes(" 250.0", {Annunciator::Ampere, Annunciator::Milli}));
    EXPECT_EQ(power, 3.0F);
    EXPECT_EQ(display.power, "3");
    EXPECT_EQ(periods, std::vector<int>{1000});
    live.energyTick();
    EXPECT_DOUBLE_EQ(energy, 3.0);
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
    EXPECT_DOUBLE_EQ(energy, -30.0); // a reversed current lowers the total
}

TEST_F(Power, NeedsOneVoltageAndOneCurrent)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    port2.feed(frameBytes(" 5.000", {Annunciator::Volt}));
    EXPECT_TRUE(display.power.isEmpty());
    EXPECT_TRUE(periods.empty());
    live.energyTick(); // never started in the program; the sum of nothing stays 0
    EXPECT_EQ(energy, 0.0);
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
    EXPECT_DOUBLE_EQ(energy, 1.8E-08);
}

TEST_F(Power, EnergyAddsThePowerAsShownNotWhatTheBoxHoldsLater)
{
    port1.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    port2.feed(frameBytes(" 250.0", {Annunciator::Ampere, Annunciator::Milli}));
    ASSERT_EQ(display.power, "3");
    display.power = QStringLiteral("30.00"); // a box that formats its text its own way
    live.energyTick();
    EXPECT_DOUBLE_EQ(energy, 3.0);
}

} // namespace
} // namespace pelmora
