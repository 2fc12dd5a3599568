// A window timer: enabled flag plus a period in milliseconds. It ticks only while enabled
// with a period above 0 (a bare QTimer with period 0 would fire continuously). Setting the
// period it already has does not restart the current interval, so a handler that sets the
// same period several times a second still gets one tick per period.
#pragma once

#include <QObject>
#include <QTimer>

namespace pelmora {

class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // A different period restarts the interval; the same one changes nothing.
    void setInterval(int milliseconds);
    int interval() const { return interval_; }

    // Enabled and with a period above 0.
    bool isTicking() const { return timer_.isActive(); }

signals:
    void tick();

private:
    void apply();

    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 0;
};

} // namespace pelmora
