#include "acquisition/live_power.h"

#include "acquisition/function_captions.h"
#include "acquisition/live_display.h"
#include "text/number_text.h"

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
                     float& power, double& energyTotal, std::function<void(int)> setEnergyPeriod,
                     std::function<bool()> anyMeterSilent)
    : meter1_(meter1), meter2_(meter2), display_(display), power_(power), energyTotal_(energyTotal),
      setEnergyPeriod_(std::move(setEnergyPeriod)), anyMeterSilent_(std::move(anyMeterSilent))
{}

// The step judges by the names last shown and the tick sums the power as shown, as the
// operator sees them: a code outside the caption table keeps the old names and still powers
// the step, and the energy is the sum of the shown texts. Both come from what was written,
// never read back from a control, so a control's formatting cannot change the physics.
void LivePower::powerStep()
{
    // A silent meter's last value would make a power nobody is generating.
    if (anyMeterSilent_ && anyMeterSilent_())
        return;
    // The names change only for the functions the program names.
    const QString name1 = display_.nameCaption(Meter::One);
    const QString name2 = display_.nameCaption(Meter::Two);
    const QString volts = voltageName();
    const QString amps = currentName();
    if (!((name1 == volts && name2 == amps) || (name1 == amps && name2 == volts)))
        return;

    power_ = static_cast<float>(meter1_.value * meter2_.value);
    power_ = scaled(power_, meter1_.functionCode);
    power_ = scaled(power_, meter2_.functionCode);
    shownPower_ = QString::fromStdString(generalTextSingle(power_));
    display_.showPower(shownPower_);
    if (setEnergyPeriod_)
        setEnergyPeriod_(1000);
}

void LivePower::withdraw()
{
    power_ = 0;
    shownPower_.clear();
    display_.showPower(shownPower_);
}

void LivePower::energyTick()
{
    energyTotal_ += lenientNumber(shownPower_.toStdString());
    display_.showEnergy(QString::fromStdString(generalText(energyTotal_ / 3600 / 1000)));
}

} // namespace pelmora
