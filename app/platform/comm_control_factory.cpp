// PLACEHOLDER until the QSerialPort control lands: a control whose port never opens, so that
// the program links and starts. Replace this file (and its target) with the real factory.
#include "comm_control_factory.h"

namespace pelmora {

namespace {

class PlaceholderCommControl : public CommControl
{
public:
    using CommControl::CommControl;

    void setInputLen(int) override {}
    void setRThreshold(int bytes) override { rThreshold_ = bytes; }
    int rThreshold() const override { return rThreshold_; }
    void setInputMode(int) override {}
    void setNullDiscard(bool) override {}
    void setHandshaking(int) override {}
    CommResult setSettings(const QString&) override { return CommResult::success(); }
    void setRTSEnable(bool) override {}
    CommResult setCommPort(int port) override
    {
        commPort_ = port;
        return CommResult::success();
    }
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool open) override
    {
        if (!open)
            return CommResult::success();
        return CommResult::failure(
            QStringLiteral("COM%1: serial ports are not available in this build").arg(commPort_));
    }
    bool portOpen() const override { return false; }
    int commEvent() const override { return 0; }
    QByteArray input() override { return {}; }
    void setInBufferCount(int) override {}

private:
    int rThreshold_ = 0;
    int commPort_ = 1;
};

} // namespace

std::unique_ptr<CommControl> makeCommControl(QObject* parent)
{
    return std::make_unique<PlaceholderCommControl>(parent);
}

} // namespace pelmora
