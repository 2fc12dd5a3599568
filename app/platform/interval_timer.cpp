#include "platform/interval_timer.h"

#include <algorithm>

namespace pelmora {

IntervalTimer::IntervalTimer(QObject* parent) : QObject(parent)
{
    // One tick per second is counted as one second of energy: keep the period close.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &IntervalTimer::tick);
}

void IntervalTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    apply();
}

void IntervalTimer::setInterval(int milliseconds)
{
    milliseconds = std::max(milliseconds, 0);
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    apply();
}

void IntervalTimer::apply()
{
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

} // namespace pelmora
