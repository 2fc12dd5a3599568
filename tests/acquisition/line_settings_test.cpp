// The start-up line settings: the seven properties in their order, ports left closed.
#include "line_settings.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Writes down every property set on it, in order.
class RecordingCommControl : public CommControl
{
public:
    QStringList calls;

    void setInputLen(int b) override { calls << QStringLiteral("InputLen=%1").arg(b); }
    void setRThreshold(int b) override
    {
        threshold_ = b;
        calls << QStringLiteral("RThreshold=%1").arg(b);
    }
    int rThreshold() const override { return threshold_; }
    void setInputMode(int m) override { calls << QStringLiteral("InputMode=%1").arg(m); }
    void setNullDiscard(bool on) override { calls << QStringLiteral("NullDiscard=%1").arg(on); }
    void setHandshaking(int m) override { calls << QStringLiteral("Handshaking=%1").arg(m); }
    CommResult setSettings(const QString& s) override
    {
        calls << QStringLiteral("Settings=") + s;
        return CommResult::success();
    }
    void setRTSEnable(bool on) override { calls << QStringLiteral("RTSEnable=%1").arg(on); }
    CommResult setCommPort(int p) override
    {
        calls << QStringLiteral("CommPort=%1").arg(p);
        return CommResult::success();
    }
    int commPort() const override { return 1; }
    CommResult setPortOpen(bool o) override
    {
        calls << QStringLiteral("PortOpen=%1").arg(o);
        return CommResult::success();
    }
    bool portOpen() const override { return false; }
    int commEvent() const override { return 0; }
    QByteArray input() override { return {}; }
    void setInBufferCount(int c) override { calls << QStringLiteral("InBufferCount=%1").arg(c); }

private:
    int threshold_ = 0;
};

TEST(LineSettings, SevenPropertiesInTheirOrderAndNothingElse)
{
    RecordingCommControl c;
    EXPECT_TRUE(configureLineSettings(c).ok);
    EXPECT_EQ(c.calls, (QStringList{"InputLen=14", "RThreshold=14", "InputMode=1", "NullDiscard=1",
                                    "Handshaking=0", "Settings=2400,N,8,1", "RTSEnable=1"}));
}

} // namespace
} // namespace pelmora
