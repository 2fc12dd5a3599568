/*
 * Forwards each write to every attached display. It also remembers each meter's latest value,
 * captions and silence, plus the power and energy, so a display attached later is brought up to
 * date by a replay. Each write updates the stored state before it is sent on. Dropped-frame counts
 * are only forwarded, never stored.
 */
#include "acquisition/live_display_fan_out.h"

#include <algorithm>

namespace pelmora {

LiveDisplayFanOut::LiveDisplayFanOut(LiveDisplay& first) : displays_{&first} {}

template <class Write> void LiveDisplayFanOut::toEach(Write&& write)
{
    // A display may be detached by what another one does with a write.
    const std::vector<LiveDisplay*> now = displays_;
    // A display attached during this loop is not in the copy. The replay in attach has already
    // given it the new state, because that state was stored before the loop.
    for (LiveDisplay* display : now)
        if (isAttached(*display))
            write(*display);
}

void LiveDisplayFanOut::attach(LiveDisplay& display)
{
    // Attaching the same display twice is ignored, so no display gets a write twice.
    if (isAttached(display))
        return;
    displays_.push_back(&display);
    // In the order the receive handler and the silence watch write them.
    for (const Meter meter : kBothMeters) {
        const Shown& shown = meters_[indexOf(meter)];
        if (shown.value)
            display.showValue(meter, *shown.value);
        if (shown.captions)
            display.showCaptions(meter, *shown.captions);
        // showHeard sets silentFor to -1, so a meter heard since its silence replays no silence.
        if (shown.silentFor >= 0)
            display.showSilence(meter, shown.silentFor);
    }
    if (power_)
        display.showPower(*power_);
    if (energy_)
        display.showEnergy(energy_->kilowattHours, energy_->wattSeconds);
}

void LiveDisplayFanOut::detach(LiveDisplay& display)
{
    // Removes every entry for the display; detaching one that is not attached does nothing.
    displays_.erase(std::remove(displays_.begin(), displays_.end(), &display), displays_.end());
}

bool LiveDisplayFanOut::isAttached(const LiveDisplay& display) const
{
    return std::find(displays_.begin(), displays_.end(), &display) != displays_.end();
}

void LiveDisplayFanOut::showValue(Meter meter, const QString& text)
{
    meters_[indexOf(meter)].value = text;
    toEach([&](LiveDisplay& d) { d.showValue(meter, text); });
}

void LiveDisplayFanOut::showCaptions(Meter meter, const FunctionCaptions& captions)
{
    meters_[indexOf(meter)].captions = captions;
    toEach([&](LiveDisplay& d) { d.showCaptions(meter, captions); });
}

void LiveDisplayFanOut::showDroppedFrames(Meter meter, long count, const QString& lastReason)
{
    // Diagnostics of the moment: a display attached later does not need the past ones.
    toEach([&](LiveDisplay& d) { d.showDroppedFrames(meter, count, lastReason); });
}

void LiveDisplayFanOut::showSilence(Meter meter, int secondsAgo)
{
    meters_[indexOf(meter)].silentFor = secondsAgo;
    toEach([&](LiveDisplay& d) { d.showSilence(meter, secondsAgo); });
}

void LiveDisplayFanOut::showHeard(Meter meter)
{
    meters_[indexOf(meter)].silentFor = -1;
    toEach([&](LiveDisplay& d) { d.showHeard(meter); });
}

void LiveDisplayFanOut::showPower(const QString& text)
{
    power_ = text;
    toEach([&](LiveDisplay& d) { d.showPower(text); });
}

void LiveDisplayFanOut::showEnergy(const QString& kilowattHours, double wattSeconds)
{
    energy_ = Energy{kilowattHours, wattSeconds};
    toEach([&](LiveDisplay& d) { d.showEnergy(kilowattHours, wattSeconds); });
}

} // namespace pelmora
