// A serial control that only writes down what is asked of it, property by property.
#pragma once

#include "serial/comm_control.h"

#include <QStringList>
#include <cstddef>

namespace pelmora::test {

// Test CommControl that drives no port: every setter appends an entry to a caller-owned log, and
// only the port number and open flag are kept, so commPort() and portOpen() answer with what was
// last set.
class RecordingCommControl : public CommControl
{
public:
    // Every call lands in the shared log as "Property=value", prefixed with the control's
    // objectName and a dot when it has one.
    explicit RecordingCommControl(QStringList& log, QObject* parent = nullptr)
        : CommControl(parent), log_(log)
    {}

    // Public so a test can mark the port open or closed directly without adding a PortOpen entry
    // to the log.
    bool open = false;

    void setInputLen(int bytes) override { record(QStringLiteral("InputLen=%1").arg(bytes)); }
    void setRThreshold(int bytes) override { record(QStringLiteral("RThreshold=%1").arg(bytes)); }
    void setInputMode(InputMode mode) override
    {
        record(mode == InputMode::Binary ? QStringLiteral("InputMode=binary")
                                         : QStringLiteral("InputMode=text"));
    }
    void setNullDiscard(bool on) override { record(QStringLiteral("NullDiscard=%1").arg(on)); }
    void setHandshaking(Handshaking mode) override
    {
        // Indexed by the enum's underlying value, so the names must stay in the same order as
        // Handshaking's enumerators, starting at zero.
        static const char* const names[] = {"none", "xonxoff", "rtscts", "rtscts+xonxoff"};
        record(QStringLiteral("Handshaking=") +
               QLatin1String(names[static_cast<std::size_t>(mode)]));
    }
    // Logs settings.text() and always reports success, so code under test never meets a settings
    // failure from this control.
    CommResult setSettings(const SerialSettings& settings) override
    {
        record(QStringLiteral("Settings=") + settings.text());
        return CommResult::success();
    }
    void setRTSEnable(bool on) override { record(QStringLiteral("RTSEnable=%1").arg(on)); }
    CommResult setCommPort(int port) override
    {
        // Stored so commPort() returns the last requested port; before any call it answers 1.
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
    // Always reports a receive event while input() gives no bytes, so receive handling runs with
    // nothing to read.
    CommEvent commEvent() const override { return CommEvent::Receive; }
    QByteArray input() override { return {}; }
    void setInBufferCount(int count) override
    {
        record(QStringLiteral("InBufferCount=%1").arg(count));
    }

private:
    // A control named "meter1" logs setInputLen(8) as "meter1.InputLen=8"; an unnamed one logs
    // just "InputLen=8", so controls sharing one log can be told apart.
    void record(const QString& call)
    {
        log_.append(objectName().isEmpty() ? call : objectName() + QLatin1Char('.') + call);
    }

    // Held by reference: the caller's list must outlive this control.
    QStringList& log_;
    int commPort_ = 1;
};

} // namespace pelmora::test
