#include "acquisition/live_power.h"

#include "acquisition/function_codes.h"
#include "acquisition/live_display.h"
#include "text/number_text.h"

namespace pelmora {

LivePower::LivePower(const MeterReading& meter1, const MeterReading& meter2, LiveDisplay& display,
                     std::function<void(int)> setEnergyPeriod, std::function<bool()> anyMeterSilent)
    : meter1_(meter1), meter2_(meter2), display_(display),
      setEnergyPeriod_(std::move(setEnergyPeriod)), anyMeterSilent_(std::move(anyMeterSilent))
{}

// The step judges by the names last shown: a code outside the caption table keeps the old
// names and still powers the step, while the scaling follows the codes, which change with
// every reading.
void LivePower::powerStep()
{
    // A silent meter's last value would make a power nobody is generating.
    if (anyMeterSilent_ && anyMeterSilent_())
        return;
    // The names change only for the functions the program names.
    const QString volts = voltageName();
    const QString amps = currentName();
    if (!((meter1_.name == volts && meter2_.name == amps) ||
          (meter1_.name == amps && meter2_.name == volts)))
        return;

    // Each factor is applied in double precision to the single-precision power and stored
    // back in single precision, meter 1's first.
    power_ = static_cast<float>(meter1_.value * meter2_.value);
    for (const MeterReading* meter : {&meter1_, &meter2_})
        power_ = static_cast<float>(static_cast<double>(power_) * powerFactor(meter->functionCode));
    const std::string shown = generalTextSingle(power_);
    shownPower_ = lenientNumber(shown);
    display_.showPower(QString::fromStdString(shown));
    if (setEnergyPeriod_)
        setEnergyPeriod_(1000);
}

void LivePower::withdraw()
{
    power_ = 0;
    shownPower_ = 0;
    display_.showPower(QString());
}

void LivePower::energyTick()
{
    energyTotal_ += shownPower_;
    display_.showEnergy(QString::fromStdString(generalText(energyTotal_ / 3600 / 1000)),
                        energyTotal_);
}

} // namespace pelmora
