/*
 * Drives one server-side WebSocket over a QTcpSocket that is handed over after the HTTP upgrade.
 * The constructor parents the socket, wires its signals, writes the 101 answer and, when bytes are
 * already waiting, schedules readFrames. readFrames feeds everything read into the
 * WebSocketFrameReader: it answers pings, reports pongs and data messages by signal, echoes a
 * close, and closes with the reader's code after a broken stream. closing_ stops new frames once a
 * close has been written, and ended_ makes disconnected fire once and stops further reading.
 */
#include "web/web_socket_peer.h"

#include <vector>

namespace pelmora {

QByteArray webSocketUpgradeAnswer(const QByteArray& clientKey)
{
    return "HTTP/1.1 101 Switching Protocols\r\n"
           "Upgrade: websocket\r\n"
           "Connection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           webSocketAccept(clientKey) + "\r\n\r\n";
}

WebSocketPeer::WebSocketPeer(QTcpSocket* socket, const QByteArray& clientKey,
                             qsizetype maxMessageBytes, QObject* parent)
    : QObject(parent), socket_(socket), reader_(maxMessageBytes)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &WebSocketPeer::readFrames);
    connect(socket, &QTcpSocket::disconnected, this, &WebSocketPeer::ended);
    connect(socket, &QTcpSocket::errorOccurred, this, [this] {
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            ended();
    });
    socket->write(webSocketUpgradeAnswer(clientKey));
    // Queued, so frames that arrived with the request are only read, and their messages emitted,
    // after the constructor has returned.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WebSocketPeer::readFrames, Qt::QueuedConnection);
}

WebSocketPeer::~WebSocketPeer()
{
    // Cuts the socket's connections to this peer, so signals the socket sends while it is
    // destroyed as the peer's child do not reach the peer's slots.
    socket_->disconnect(this);
}

void WebSocketPeer::sendText(const QByteArray& utf8)
{
    if (isOpen() && !closing_)
        socket_->write(webSocketFrame(WebSocketOpcode::Text, utf8));
}

void WebSocketPeer::ping()
{
    if (isOpen() && !closing_)
        socket_->write(webSocketFrame(WebSocketOpcode::Ping, {}));
}

void WebSocketPeer::close(quint16 code)
{
    if (!isOpen() || closing_)
        return;
    closing_ = true;
    socket_->write(webSocketCloseFrame(code));
    socket_->disconnectFromHost(); // after what is queued has gone
}

void WebSocketPeer::abort()
{
    socket_->abort();
    ended();
}

qint64 WebSocketPeer::bytesToWrite() const
{
    return socket_->bytesToWrite();
}

bool WebSocketPeer::isOpen() const
{
    return !ended_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void WebSocketPeer::readFrames()
{
    if (ended_)
        return;
    std::vector<WebSocketFrameReader::Message> messages;
    const bool fine = reader_.feed(socket_->readAll(), messages);
    for (const auto& message : messages) {
        // A receiver of an earlier signal may have ended the peer (by abort, for one); the
        // remaining messages are then dropped.
        if (ended_)
            return;
        switch (message.opcode) {
        case WebSocketOpcode::Ping:
            if (!closing_)
                socket_->write(webSocketFrame(WebSocketOpcode::Pong, message.payload));
            break;
        case WebSocketOpcode::Pong:
            emit pong();
            break;
        case WebSocketOpcode::Close:
            // A close is answered with a normal close; any messages after it in this batch are
            // ignored.
            close(webSocketClose::kNormal);
            return;
        case WebSocketOpcode::Text:
        case WebSocketOpcode::Binary:
            emit messageReceived(message.opcode, message.payload);
            break;
        case WebSocketOpcode::Continuation:
            break;
        }
    }
    // Messages completed before the error have been handled first; only then is the connection
    // closed with the reader's code.
    if (!fine)
        close(reader_.closeCode());
}

void WebSocketPeer::ended()
{
    // The socket's disconnected and errorOccurred signals and abort may all arrive here; only the
    // first emits.
    if (ended_)
        return;
    ended_ = true;
    emit disconnected();
}

} // namespace pelmora
