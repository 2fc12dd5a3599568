// Where live readings are shown: the main window implements this over its controls (and the
// secondary windows it creates at first use); tests record what was shown.
#pragma once

#include "function_captions.h"

#include <QString>

namespace pelmora {

class LiveDisplay
{
public:
    virtual ~LiveDisplay() = default;

    // meter is 0 for meter 1, 1 for meter 2.
    virtual void showValue(int meter, const QString& text) = 0;
    // The eight caption places of a meter, written in their fixed order.
    virtual void showCaptions(int meter, const FunctionCaptions& captions) = 0;
    // The quantity name currently shown for a meter (lblData1 / lblData2).
    virtual QString nameCaption(int meter) const = 0;
    // Frames of a meter that could not be shown, for diagnostics.
    virtual void showDroppedFrames(int meter, long count, const QString& lastReason) = 0;

    virtual QString powerText() const = 0;
    virtual void showPower(const QString& text) = 0;
    virtual void showEnergy(const QString& text) = 0;
};

} // namespace pelmora
