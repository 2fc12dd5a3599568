#include "live_power.h"

#include "function_captions.h"
#include "live_display.h"
#include "number_text.h"

namespace pelmora {
namespace {

// Currents are shown in the meter's own unit; scale them to amperes.
float scaled(float power, const QString& functionCode)
{
    if (functionCode == u"DuA")
        return static_cast<float>(static_cast<double>(power) * 0.000001);
    if (functionCode == u"DmA")
        return static_cast<float>(static_cast<double>(power) * 0.001);
    return power;
}

} // namespace

LivePower::LivePower(const MeterSlot& meter1, const MeterSlot& meter2, LiveDisplay& display,
                     float& power, double& energyTotal, std::function<void(int)> setEnergyPeriod)
    : meter1_(meter1), meter2_(meter2), display_(display), power_(power), energyTotal_(energyTotal),
      setEnergyPeriod_(std::move(setEnergyPeriod))
{}

void LivePower::powerStep()
{
    // Judged by the names shown, which change only for the functions the program names.
    const QString name1 = display_.nameCaption(0);
    const QString name2 = display_.nameCaption(1);
    const QString volts = voltageName();
    const QString amps = currentName();
    if (!((name1 == volts && name2 == amps) || (name1 == amps && name2 == volts)))
        return;

    power_ = static_cast<float>(meter1_.value * meter2_.value);
    power_ = scaled(power_, meter1_.functionCode);
    power_ = scaled(power_, meter2_.functionCode);
    display_.showPower(QString::fromStdString(generalTextSingle(power_)));
    if (setEnergyPeriod_)
        setEnergyPeriod_(1000);
}

void LivePower::energyTick()
{
    energyTotal_ += lenientNumber(display_.powerText().toStdString());
    display_.showEnergy(QString::fromStdString(generalText(energyTotal_ / 3600 / 1000)));
}

} // namespace pelmora
