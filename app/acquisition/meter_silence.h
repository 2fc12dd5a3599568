// Meters that stop sending. A meter switched off, its PC link turned off or its cable pulled
// without the port noticing leaves its last reading on the screen, and the power made from it
// would go on filling the day's energy. Two seconds after a meter's last reading its value is
// greyed, saying how long ago it came, and the power is withdrawn; the meter's next reading
// ends this.
#pragma once

#include "acquisition/meter.h"

#include <QTimer>
#include <QtGlobal>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace pelmora {

class LiveDisplay;

// How long after its last reading a meter counts as silent, and how often the meters are looked
// at (a silence shows at most this much late). The program's watch takes these.
inline constexpr std::chrono::milliseconds kSilentAfter{2000};
inline constexpr std::chrono::milliseconds kSilenceCheckEvery{250};

struct SilenceTiming
{
    std::chrono::milliseconds silentAfter = kSilentAfter;
    std::chrono::milliseconds checkEvery = kSilenceCheckEvery;
};

class MeterSilence
{
public:
    // Milliseconds on a clock that only runs forward.
    using Clock = std::function<qint64()>;

    // `fellSilent` runs each time a meter falls silent. Without a clock the steady clock is
    // used. `display` must outlive this.
    MeterSilence(LiveDisplay& display, std::function<void()> fellSilent, Clock clock = {},
                 SilenceTiming timing = {});
    MeterSilence(const MeterSilence&) = delete;
    MeterSilence& operator=(const MeterSilence&) = delete;

    // After every reading of `meter` that was shown.
    void heard(Meter meter);
    // Silent since the last look; a meter that has sent nothing yet is not silent.
    bool isSilent(Meter meter) const { return meters_[indexOf(meter)].secondsShown >= 0; }
    bool anySilent() const { return isSilent(Meter::One) || isSilent(Meter::Two); }

    // The look at both meters, done by an own timer from the first reading on.
    void check();

private:
    struct Heard
    {
        std::optional<qint64> last; // when its last reading came; none before the first
        int secondsShown = -1;      // the age shown while silent, -1 while it sends
    };

    LiveDisplay& display_;
    std::function<void()> fellSilent_;
    Clock clock_;
    SilenceTiming timing_;
    std::array<Heard, 2> meters_; // by indexOf(Meter)
    QTimer timer_;
};

} // namespace pelmora
