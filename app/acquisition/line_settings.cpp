#include "line_settings.h"

namespace pelmora {

CommResult configureLineSettings(CommControl& control)
{
    control.setInputLen(14);
    control.setRThreshold(14);
    control.setInputMode(1);
    control.setNullDiscard(true);
    control.setHandshaking(0);
    const CommResult settings = control.setSettings(QStringLiteral("2400,N,8,1"));
    control.setRTSEnable(true);
    return settings;
}

} // namespace pelmora
