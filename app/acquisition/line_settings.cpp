/*
 * Applies the meters' line settings to a serial control in a fixed order. RTSEnable is set even
 * when Settings fails, and only the result of Settings is returned.
 */
#include "acquisition/line_settings.h"

#include "acquisition/meter_line.h"

namespace pelmora {

CommResult configureLineSettings(CommControl& control)
{
    control.setInputLen(14);
    control.setRThreshold(14);
    control.setInputMode(InputMode::Binary);
    control.setNullDiscard(true);
    control.setHandshaking(kMeterLine.handshaking);
    const CommResult settings = control.setSettings(SerialSettings{kMeterLine.framing});
    control.setRTSEnable(kMeterLine.rts);
    return settings;
}

} // namespace pelmora
