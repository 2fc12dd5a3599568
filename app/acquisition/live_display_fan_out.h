// One live display that hands every write on to several: the main window's and the views that
// follow it (the class page), each getting the same texts in the same order.
#pragma once

#include "acquisition/live_display.h"

#include <algorithm>
#include <vector>

namespace pelmora {

class LiveDisplayFanOut : public LiveDisplay
{
public:
    // `first` gets every write first; it and every display added must outlive this.
    explicit LiveDisplayFanOut(LiveDisplay& first) : displays_{&first} {}

    void add(LiveDisplay& display) { displays_.push_back(&display); }
    void remove(LiveDisplay& display) { std::erase(displays_, &display); }

    void showValue(Meter meter, const QString& text) override
    {
        for (LiveDisplay* d : displays_)
            d->showValue(meter, text);
    }
    void showCaptions(Meter meter, const FunctionCaptions& captions) override
    {
        for (LiveDisplay* d : displays_)
            d->showCaptions(meter, captions);
    }
    void showDroppedFrames(Meter meter, long count, const QString& lastReason) override
    {
        for (LiveDisplay* d : displays_)
            d->showDroppedFrames(meter, count, lastReason);
    }
    void showSilence(Meter meter, int secondsAgo) override
    {
        for (LiveDisplay* d : displays_)
            d->showSilence(meter, secondsAgo);
    }
    void showHeard(Meter meter) override
    {
        for (LiveDisplay* d : displays_)
            d->showHeard(meter);
    }
    void showPower(const QString& text) override
    {
        for (LiveDisplay* d : displays_)
            d->showPower(text);
    }
    void showEnergy(const QString& text) override
    {
        for (LiveDisplay* d : displays_)
            d->showEnergy(text);
    }

private:
    std::vector<LiveDisplay*> displays_;
};

} // namespace pelmora
