// A serial control that only records what is asked of it.
#pragma once

#include "comm_control.h"

#include <QStringList>
#include <memory>

namespace pelmora::test {

// Stands in for CommControl: each setter appends "objectName.Call=value" to the shared log and
// reports success, and the getters return what was last set.
class FakeCommControl : public CommControl
{
public:
    // Every call, prefixed with the control's objectName, lands in the shared log.
    explicit FakeCommControl(QStringList& log, QObject* parent = nullptr)
        : CommControl(parent), log_(log)
    {}

    // Public so a test can mark the port open or shut directly; setPortOpen writes it too, and
    // portOpen reads it.
    bool open = false;

    void setInputLen(int bytes) override { record(QStringLiteral("InputLen=%1").arg(bytes)); }
    void setRThreshold(int bytes) override
    {
        // Kept so rThreshold() reads back the last threshold asked for.
        rThreshold_ = bytes;
        record(QStringLiteral("RThreshold=%1").arg(bytes));
    }
    int rThreshold() const override { return rThreshold_; }
    void setInputMode(int mode) override { record(QStringLiteral("InputMode=%1").arg(mode)); }
    void setNullDiscard(bool on) override { record(QStringLiteral("NullDiscard=%1").arg(on)); }
    void setHandshaking(int mode) override { record(QStringLiteral("Handshaking=%1").arg(mode)); }
    CommResult setSettings(const QString& settings) override
    {
        record(QStringLiteral("Settings=") + settings);
        return CommResult::success();
    }
    void setRTSEnable(bool on) override { record(QStringLiteral("RTSEnable=%1").arg(on)); }
    CommResult setCommPort(int port) override
    {
        commPort_ = port;
        record(QStringLiteral("CommPort=%1").arg(port));
        return CommResult::success();
    }
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool on) override
    {
        record(QStringLiteral("PortOpen=%1").arg(on));
        open = on;
        return CommResult::success();
    }
    bool portOpen() const override { return open; }
    // Always reports a receive event, yet input() hands back no bytes.
    int commEvent() const override { return EventReceive; }
    QByteArray input() override { return {}; }
    void setInBufferCount(int count) override
    {
        record(QStringLiteral("InBufferCount=%1").arg(count));
    }

private:
    // An unnamed control logs entries beginning with a bare dot, such as ".CommPort=3".
    void record(const QString& call) { log_.append(objectName() + QLatin1Char('.') + call); }

    // Held by reference, so the log must outlive the control.
    QStringList& log_;
    int rThreshold_ = 0;
    // Reads as port 1 until setCommPort changes it.
    int commPort_ = 1;
};

} // namespace pelmora::test
