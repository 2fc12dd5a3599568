// Where live readings are shown: the main window implements this over its controls (and the
// secondary windows it creates at first use), the big view over its own; tests record what was
// shown. Only written: what was shown is kept in the readings and the power, never asked of the
// display.
#pragma once

#include "acquisition/function_codes.h"
#include "acquisition/meter.h"

#include <QString>

namespace pelmora {

class LiveDisplay
{
public:
    virtual ~LiveDisplay() = default;

    virtual void showValue(Meter meter, const QString& text) = 0;
    // The eight caption places of a meter, written in their fixed order.
    virtual void showCaptions(Meter meter, const FunctionCaptions& captions) = 0;
    // Frames of a meter that could not be shown, for diagnostics.
    virtual void showDroppedFrames(Meter meter, long count, const QString& lastReason) = 0;
    // A meter that has sent no reading for a while: its last value stays, greyed, saying how
    // many seconds ago it arrived. Called again as the seconds grow.
    virtual void showSilence(Meter meter, int secondsAgo) = 0;
    // The meter's first reading after a silence: its value looks as usual again.
    virtual void showHeard(Meter meter) = 0;

    virtual void showPower(const QString& text) = 0;
    // The day's energy: the text in kilowatt-hours, and the total it was made from, in
    // watt-seconds (joules).
    virtual void showEnergy(const QString& kilowattHours, double wattSeconds) = 0;
};

// What a silent or lost meter's value shows instead of a reading, wherever it is shown.
inline QString silentValueText()
{
    return QStringLiteral("---");
}

} // namespace pelmora
