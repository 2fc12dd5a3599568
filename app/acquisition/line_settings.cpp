#include "acquisition/line_settings.h"

namespace pelmora {

CommResult configureLineSettings(CommControl& control)
{
    static const SerialSettings meterLine = *SerialSettings::parse(QStringLiteral("2400,N,8,1"));
    control.setInputLen(14);
    control.setRThreshold(14);
    control.setInputMode(InputMode::Binary);
    control.setNullDiscard(true);
    control.setHandshaking(Handshaking::None);
    const CommResult settings = control.setSettings(meterLine);
    control.setRTSEnable(true);
    return settings;
}

} // namespace pelmora
