// What every serial control over a real port shares, whatever the port: the receive queue and
// its one event per threshold, the line settings (kept while closed, applied on open and at once
// while open), the port number and the open/close rules around it, and what a vanished device
// does: the port closes, and the reopen is tried for a few seconds, since an adapter that is
// plugged back in (or wakes from sleep) takes that long to come back; only then connectionLost,
// once. Even then the port waits for its device: when ports arrive (an adapter plugged in a
// minute later, the PC back from sleep) it is reopened at once, without a further warning,
// until the operator takes the port in hand.
#pragma once

#include "serial/comm_control.h"
#include "serial/comm_receive_queue.h"
#include "serial/port_arrivals.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace pelmora {

// How long after a loss the device is looked for again, and how often. The program's controls
// take these; tests that go through a loss many times pass shorter ones.
inline constexpr std::chrono::milliseconds kReopenWindow{3000};
inline constexpr std::chrono::milliseconds kReopenRetry{250};

// A port waiting for its device also tries now and then without word of an arrival: some
// drivers announce nothing.
inline constexpr std::chrono::milliseconds kArrivalBackstop{5000};

struct ReopenTiming
{
    std::chrono::milliseconds window = kReopenWindow;
    std::chrono::milliseconds retry = kReopenRetry;
    std::chrono::milliseconds backstop = kArrivalBackstop;
};

class BufferedCommControl : public CommControl
{
    Q_OBJECT
public:
    // The operator's entries stop at 15 unless the port exists; the control takes any number a
    // port can have and finds out at the open whether it is there.
    static constexpr int kMaxPort = 255;

    explicit BufferedCommControl(QObject* parent = nullptr, ReopenTiming reopen = {});

    void setInputLen(int bytes) override { queue_.setInputLen(bytes); }
    void setRThreshold(int bytes) override { queue_.setRThreshold(bytes); }
    // Input delivers the bytes as received in either mode: the program reads nothing but bytes.
    void setInputMode(InputMode) override {}
    void setNullDiscard(bool on) override { queue_.setNullDiscard(on); }
    void setHandshaking(Handshaking mode) final;
    CommResult setSettings(const SerialSettings& settings) final;
    void setRTSEnable(bool on) final;
    CommEvent commEvent() const override { return queue_.commEvent(); }
    QByteArray input() override { return queue_.take(); }
    CommResult setCommPort(int port) override;
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool open) override;

    // The threshold last set.
    int rThreshold() const { return queue_.rThreshold(); }
    // Lost for longer than the reopen window, warned about, and looking for its device at
    // every arrival.
    bool waitingForDevice() const { return waiting_; }
    // Where word of arriving ports comes from; the platform's watch unless set (tests).
    using ArrivalWatch = std::function<std::unique_ptr<PortArrivals>()>;
    void setArrivalWatch(ArrivalWatch watch) { arrivalWatch_ = std::move(watch); }
    // Bytes waiting for the handler, including those the port has delivered meanwhile.
    int inBufferCount() { return queue_.count(); }

protected:
    // The failure descriptions both platforms give, naming the port ("COM3 (/dev/ttyUSB2)" or
    // "COM3"), so that the guides can quote one text for each.
    struct Texts
    {
        static QString numberFixedWhileOpen(const QString& port);
        static QString noSuchPort(int number);
        static QString alreadyOpen(const QString& port);
        static QString noDevice(const QString& port);
        static QString inUseElsewhere(const QString& port);
        static QString inUseHere(const QString& port);
        static QString settingsRefused(const QString& port, const SerialSettings& settings);
        static QString cannotOpen(const QString& port, qulonglong code);
        static QString stoppedWorking(const QString& port);
    };

    // The part of the line settings that changed while the port is open.
    enum class LinePart { Settings, Handshaking, Rts };

    // Hands whatever the port has delivered meanwhile to received().
    virtual void pull() = 0;
    // Opens the device of port commPort(); called only while closed.
    virtual CommResult openPort() = 0;
    // Opens the device that was lost once more; a failure that a device on its way back gives
    // reads as "no device".
    virtual CommResult reopen() = 0;
    virtual void closeDevice() = 0;
    // How failure descriptions name the port: "COM1 (/dev/ttyUSB0)" of the open device on
    // Linux, "COM1" on Windows.
    virtual QString portLabel() const = 0;
    // Puts a change to the line settings into effect on the open port; false when the device
    // refuses it.
    virtual bool applyLine(LinePart changed) = 0;

    const SerialSettings& settings() const { return settings_; }
    Handshaking handshaking() const { return handshaking_; }
    bool rtsEnable() const { return rtsEnable_; }
    // The line the properties describe, DTR on.
    SerialLine line() const { return {settings_, handshaking_, rtsEnable_}; }

    CommReceiveQueue& queue() { return queue_; }
    void received(QByteArray bytes);
    // The open device failed: closes it at once; what follows is decided from the event loop,
    // never inside a handler that happened to read.
    void deviceLost();
    bool recovering() const { return recovering_; }

private:
    void recover(bool giveUp);
    void tryReopen();
    // The reopen window is over: warns once per loss, then waits for the device.
    void lost(const QString& description);
    void startWaiting();
    void arrival();
    // The operator took the port in hand: no more reopening, no warning.
    void endRecovery();

    CommReceiveQueue queue_;
    SerialSettings settings_;
    Handshaking handshaking_ = Handshaking::None;
    bool rtsEnable_ = false;
    int commPort_ = 1;
    bool recovering_ = false;
    ReopenTiming reopen_;
    QTimer retry_;
    QElapsedTimer lostFor_;
    bool reopenedUnproven_ = false; // reopened after a loss and nothing received since
    bool waiting_ = false;          // given up on the window; reopened on arrivals
    bool warned_ = false;           // connectionLost told of this loss already
    ArrivalWatch arrivalWatch_;
    std::unique_ptr<PortArrivals> arrivals_; // while waiting
    QTimer backstop_;
};

} // namespace pelmora
