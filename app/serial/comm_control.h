// The serial communications control: one per meter, with the property names the program's
// handlers use. The real one runs over QSerialPort; tests may substitute their own.
#pragma once

#include "serial/serial_settings.h"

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

// What Input delivers.
enum class InputMode { Text, Binary };

// The kind of communication event being handled. The program reads only Receive; the others
// stand for line changes, transmit events and errors.
enum class CommEvent { None, Receive, Send, LineChange, Error };

class CommControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CommControl() override = default;

    virtual void setInputLen(int bytes) = 0;
    // The event is raised while at least this many bytes wait.
    virtual void setRThreshold(int bytes) = 0;
    virtual void setInputMode(InputMode mode) = 0;
    virtual void setNullDiscard(bool on) = 0;
    virtual void setHandshaking(Handshaking mode) = 0;
    virtual CommResult setSettings(const SerialSettings& settings) = 0;
    virtual void setRTSEnable(bool on) = 0;
    virtual CommResult setCommPort(int port) = 0; // 1..255, only while closed
    virtual int commPort() const = 0;
    virtual CommResult setPortOpen(bool open) = 0;
    virtual bool portOpen() const = 0;
    virtual CommEvent commEvent() const = 0;
    virtual QByteArray input() = 0;               // removes up to InputLen waiting bytes
    virtual void setInBufferCount(int count) = 0; // 0 discards everything waiting

signals:
    // The communication event: read commEvent() and input() in the handler.
    void comm();
    // The open port's device vanished and could not be opened again: the port is closed
    // (portOpen() reads false) and can be opened anew. Once per loss. A control may go on
    // looking for the device and open the port again by itself when it comes back.
    void connectionLost(const QString& description);
};

} // namespace pelmora
