// The serial communications control over QSerialPort: the program's properties and its one
// communication event, with a receive buffer of its own so that the event threshold is exact.
#pragma once

#include "comm_control.h"
#include "serial_settings.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <string>

namespace pelmora {

class SerialCommControl : public CommControl
{
    Q_OBJECT
public:
    static constexpr int MaxPort = 15;
    // Bytes held for the handler; further bytes are lost as on a real overrun.
    static constexpr qsizetype BufferLimit = 65536;

    explicit SerialCommControl(QObject* parent = nullptr);
    ~SerialCommControl() override;

    void setInputLen(int bytes) override;
    void setRThreshold(int bytes) override;
    void setInputMode(InputMode mode) override;
    void setNullDiscard(bool on) override;
    void setHandshaking(Handshaking mode) override;
    CommResult setSettings(const SerialSettings& settings) override;
    void setRTSEnable(bool on) override;
    CommResult setCommPort(int port) override;
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool open) override;
    bool portOpen() const override;
    CommEvent commEvent() const override { return commEvent_; }
    QByteArray input() override;
    void setInBufferCount(int count) override;

    int rThreshold() const { return rThreshold_; }
    // Bytes waiting for the handler, including those the port has delivered meanwhile.
    int inBufferCount();

private:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void recover(bool giveUp);
    CommResult openDevice(int port, const std::string& entry);
    void closeDevice();
    bool applySettings();
    void applyFlowControl();
    void applyRts();
    void pull();
    void scheduleCheck();
    void check();

    QSerialPort port_;
    QByteArray buffer_;

    int inputLen_ = 0;
    int rThreshold_ = 0;
    bool nullDiscard_ = false;
    Handshaking handshaking_ = Handshaking::None;
    SerialSettings settings_;
    bool rtsEnable_ = false;
    int commPort_ = 1;
    CommEvent commEvent_ = CommEvent::None;

    QString openPath_;  // canonical device path while open
    std::string entry_; // the entry the port number resolved to when it was opened
    QString label_;     // "COM1 (/dev/ttyUSB0)" of the open device

    bool inHandler_ = false;
    bool checkPending_ = false;
    quint64 progress_ = 0; // changes whenever the buffer or the threshold changes
    bool recovering_ = false;
    bool reopenedUnproven_ = false; // reopened after a loss and nothing received since
};

} // namespace pelmora
