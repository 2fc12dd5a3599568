/*
 * Stamps each meter's last reading in heard(), which also undoes a silence that is shown. A
 * repeating timer, started by the first reading and never stopped here, runs check(). check()
 * greys any meter whose reading is at least silentAfter old and calls fellSilent when the meter
 * turns silent.
 */
#include "acquisition/meter_silence.h"

#include "acquisition/live_display.h"

#include <chrono>

namespace pelmora {

MeterSilence::MeterSilence(LiveDisplay& display, std::function<void()> fellSilent, Clock clock,
                           SilenceTiming timing)
    : display_(display), fellSilent_(std::move(fellSilent)), clock_(std::move(clock)),
      timing_(timing)
{
    if (!clock_)
        clock_ = [] {
            return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());
        };
    timer_.setInterval(timing_.checkEvery);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { check(); });
}

void MeterSilence::heard(Meter meter)
{
    Heard& h = meters_[indexOf(meter)];
    h.last = clock_();
    if (h.secondsShown >= 0) {
        h.secondsShown = -1;
        display_.showHeard(meter);
    }
    if (!timer_.isActive())
        timer_.start();
}

void MeterSilence::check()
{
    const qint64 now = clock_();
    for (const Meter meter : kBothMeters) {
        Heard& h = meters_[indexOf(meter)];
        if (!h.last || now - *h.last < timing_.silentAfter.count())
            continue;
        const bool falling = h.secondsShown < 0;
        // Whole seconds, rounded down: an age of 2000 to 2999 ms shows 2. The box is redrawn once
        // a second, not at every 250 ms look.
        const int seconds = static_cast<int>((now - *h.last) / 1000);
        if (seconds != h.secondsShown) {
            h.secondsShown = seconds;
            display_.showSilence(meter, seconds);
        }
        // falling was taken before secondsShown changed, so fellSilent runs only on the look that
        // first finds the meter silent.
        if (falling && fellSilent_)
            fellSilent_();
    }
}

} // namespace pelmora
