// The start-up line settings: the seven properties in their order, ports left closed.
#include "acquisition/line_settings.h"
#include "recording_comm_control.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(LineSettings, SevenPropertiesInTheirOrderAndNothingElse)
{
    QStringList calls;
    test::RecordingCommControl c(calls);
    EXPECT_TRUE(configureLineSettings(c).ok);
    EXPECT_EQ(calls,
              (QStringList{"InputLen=14", "RThreshold=14", "InputMode=binary", "NullDiscard=1",
                           "Handshaking=none", "Settings=2400,N,8,1", "RTSEnable=1"}));
}

} // namespace
} // namespace pelmora
