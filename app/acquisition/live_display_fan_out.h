// One stream of live readings to several displays: the main window, and whichever other view
// is open (the big view). A display attached later is first told what the others show now, so
// that it starts from the same texts instead of waiting for the next reading. What was shown
// is kept here as data, never read back from a display.
#pragma once

#include "acquisition/live_display.h"

#include <array>
#include <optional>
#include <vector>

namespace pelmora {

class LiveDisplayFanOut : public LiveDisplay
{
public:
    // `first` (the main window) must outlive this.
    explicit LiveDisplayFanOut(LiveDisplay& first);

    // Brings `display` up to date (captions, value, a silence, the power, the energy) and
    // then hands it every later write, until it is detached. Attaching twice changes nothing.
    void attach(LiveDisplay& display);
    void detach(LiveDisplay& display);
    bool isAttached(const LiveDisplay& display) const;

    void showValue(Meter meter, const QString& text) override;
    void showCaptions(Meter meter, const FunctionCaptions& captions) override;
    void showDroppedFrames(Meter meter, long count, const QString& lastReason) override;
    void showSilence(Meter meter, int secondsAgo) override;
    void showHeard(Meter meter) override;
    void showPower(const QString& text) override;
    void showEnergy(const QString& kilowattHours, double wattSeconds) override;

private:
    struct Shown
    {
        std::optional<QString> value;
        std::optional<FunctionCaptions> captions;
        int silentFor = -1; // the seconds shown while silent, -1 while heard
    };
    struct Energy
    {
        QString kilowattHours;
        double wattSeconds = 0;
    };

    template <class Write> void toEach(Write&& write);

    std::vector<LiveDisplay*> displays_;
    std::array<Shown, 2> meters_; // by indexOf(Meter)
    std::optional<QString> power_;
    std::optional<Energy> energy_;
};

} // namespace pelmora
