// The serial communications control: one per meter, with the property names the program's
// handlers use. The real one runs over QSerialPort; tests may substitute their own.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace pelmora {

// Outcome of a setting or an open that can fail; description names port and device.
struct CommResult
{
    bool ok = true;
    QString description;

    static CommResult success() { return {}; }
    static CommResult failure(QString why) { return {false, std::move(why)}; }
};

class CommControl : public QObject
{
    Q_OBJECT
public:
    // CommEvent values the program looks at.
    static constexpr int EventReceive = 2;

    using QObject::QObject;
    ~CommControl() override = default;

    virtual void setInputLen(int bytes) = 0;
    virtual void setRThreshold(int bytes) = 0;
    virtual int rThreshold() const = 0;      // the value last set
    virtual void setInputMode(int mode) = 0; // 1: bytes
    virtual void setNullDiscard(bool on) = 0;
    virtual void setHandshaking(int mode) = 0;                   // 0: none
    virtual CommResult setSettings(const QString& settings) = 0; // "2400,N,8,1"
    virtual void setRTSEnable(bool on) = 0;
    virtual CommResult setCommPort(int port) = 0; // 1..15, only while closed
    virtual int commPort() const = 0;
    virtual CommResult setPortOpen(bool open) = 0;
    virtual bool portOpen() const = 0;
    virtual int commEvent() const = 0;
    virtual QByteArray input() = 0;               // removes up to InputLen waiting bytes
    virtual void setInBufferCount(int count) = 0; // 0 discards everything waiting

signals:
    // The communication event: read commEvent() and input() in the handler.
    void comm();
    // The open port's device vanished and could not be opened again: the port is closed
    // (portOpen() reads false) and can be opened anew. Once per loss.
    void connectionLost(const QString& description);
};

} // namespace pelmora
