// One browser's WebSocket on the server side, over a TCP connection whose HTTP upgrade request
// was read and checked by the caller: accept() answers it with 101, and from then on the peer
// reads the browser's frames and sends text messages. Control frames are handled here: a ping is
// answered, a close is echoed and ends the connection. The peer never waits: what it sends is
// queued in the socket, and the caller reads bytesToWrite() to tell a browser that falls behind.
#pragma once

#include "web/web_socket_frames.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

namespace pelmora {

class WebSocketPeer : public QObject
{
    Q_OBJECT

public:
    // Takes the socket over (it becomes the peer's child) and answers the upgrade with the
    // accept value of `clientKey`. Bytes that followed the request in the socket are read as
    // frames. maxMessageBytes bounds what the browser may send in one message.
    WebSocketPeer(QTcpSocket* socket, const QByteArray& clientKey, qsizetype maxMessageBytes,
                  QObject* parent = nullptr);
    ~WebSocketPeer() override;

    void sendText(const QByteArray& utf8);
    void ping();
    // A close frame with `code`, then the connection ends once it has gone out.
    void close(quint16 code = webSocketClose::kNormal);
    // Ends the connection at once, without anything still queued.
    void abort();

    qint64 bytesToWrite() const;
    bool isOpen() const;

signals:
    // Receivers that end with the peer delete it later (deleteLater), never in the slot.
    // A whole text or binary message from the browser.
    void messageReceived(WebSocketOpcode opcode, const QByteArray& payload);
    void pong();
    // The connection has ended, however: sent once.
    void disconnected();

private:
    void readFrames();
    void ended();

    QTcpSocket* socket_; // a child of the peer: lives as long as it does
    WebSocketFrameReader reader_;
    bool closing_ = false;
    bool ended_ = false;
};

// The 101 answer to a WebSocket upgrade with this client key.
QByteArray webSocketUpgradeAnswer(const QByteArray& clientKey);

} // namespace pelmora
