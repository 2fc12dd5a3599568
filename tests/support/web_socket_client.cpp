/*
 * WebSocket client for tests, built on a QTcpSocket. open() builds the upgrade request with a
 * random key and starts connecting, and the connected slot sends that request. Incoming bytes are
 * routed by state: before any answer they collect in head_ for readHandshake, after a 101 they go
 * through readFrames into the frame reader, and after a refusal they are thrown away. Bytes that
 * arrive right after the response head wait in head_ and go to the first frame read. Every ending,
 * whether a disconnect, an error that leaves the socket unconnected, abort() or a failed accept
 * check, passes through ended(), which emits disconnected only once.
 */
#include "web_socket_client.h"

#include <QRandomGenerator>
#include <vector>

namespace pelmora::test {
namespace {

// The server's messages in these tests stay far below this.
constexpr qsizetype kLargestMessage = 64 * 1024 * 1024;
// Limit for a response head still missing its blank line; past 16 KiB the connection is aborted.
constexpr qsizetype kLargestHead = 16 * 1024;

// The value of header `name` (lower case) in a response head, surrounding blanks removed.
QByteArray headerOf(const QByteArray& head, const QByteArray& name)
{
    // Splits on LF only; trimmed() removes the CR left at each line end. The found name is
    // lowercased before comparing, so callers pass lowercase names. The first match wins, and a
    // missing header gives an empty value.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

WebSocketClient::WebSocketClient(QObject* parent)
    : QObject(parent), reader_(kLargestMessage, WebSocketFrameReader::From::Server)
{
    connect(&socket_, &QTcpSocket::connected, this, [this] { socket_.write(request_); });
    // status_ stays 0 until an answer arrives; after a refusal it holds the refused code or -1, so
    // any later bytes are skipped.
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (open_)
            readFrames();
        else if (status_ == 0)
            readHandshake();
        else
            socket_.skip(socket_.bytesAvailable()); // a refusal's body
    });
    connect(&socket_, &QTcpSocket::disconnected, this, &WebSocketClient::ended);
    // Only errors that leave the socket unconnected end the client; other errors wait for the
    // disconnected signal.
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            ended();
    });
}

WebSocketClient::~WebSocketClient()
{
    // Slots are cut first so that abort() cannot reach ended() and emit from an object being
    // destroyed.
    socket_.disconnect(this);
    socket_.abort();
}

void WebSocketClient::open(const QUrl& url, const QByteArray& extraHeaders)
{
    // 16 random bytes, base64-encoded into the key from which the server's accept value is checked
    // later.
    QByteArray nonce(16, Qt::Uninitialized);
    for (char& c : nonce)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    key_ = nonce.toBase64();
    // url.port(80) gives 80 when the URL names no port; the same value goes into the Host header
    // and the connection.
    const QByteArray host = url.host().toUtf8() + ':' + QByteArray::number(url.port(80));
    request_ = "GET " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\nHost: " + host +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key_ +
               "\r\nSec-WebSocket-Version: 13\r\n" + extraHeaders + "\r\n";
    socket_.connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}

void WebSocketClient::readHandshake()
{
    head_ += socket_.readAll();
    // The head ends at the first blank line: left(end + 2) keeps the last header line's CR LF, and
    // mid(end + 4) starts after the blank line.
    const qsizetype end = head_.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head_.size() > kLargestHead)
            abort();
        return;
    }
    const QByteArray head = head_.left(end + 2);
    const QByteArray rest = head_.mid(end + 4);
    head_.clear();
    // "HTTP/1.1 101 Switching Protocols" gives 101 from the three characters after the 9-character
    // prefix; any other start gives -1.
    status_ = head.startsWith("HTTP/1.1 ") ? head.mid(9, 3).toInt() : -1;
    // For a non-101 status open_ stays false and status_ is non-zero, so readyRead skips what
    // follows.
    if (status_ != 101)
        return; // refused: the server closes the connection after its answer

    // The upgrade counts only if the server's accept value matches the one computed from our key;
    // otherwise status_ becomes -1 and the connection is dropped.
    if (headerOf(head, "upgrade").toLower() != "websocket" ||
        headerOf(head, "sec-websocket-accept") != webSocketAccept(key_)) {
        status_ = -1;
        abort();
        return;
    }
    open_ = true;
    emit connected();
    if (!rest.isEmpty()) {
        // Passed through head_ because readFrames puts head_ in front of whatever the socket still
        // holds.
        head_ = rest; // frames that came with the answer
        readFrames();
    }
}

void WebSocketClient::readFrames()
{
    std::vector<WebSocketFrameReader::Message> messages;
    const QByteArray bytes = head_ + socket_.readAll();
    head_.clear();
    // Every complete message is handled even when the reader reports bad input; the abort comes
    // only after them.
    const bool fine = reader_.feed(bytes, messages);
    for (const auto& message : messages) {
        // A slot connected to an earlier emitted message may already have ended the client.
        if (ended_)
            return;
        switch (message.opcode) {
        case WebSocketOpcode::Text:
            emit textMessageReceived(QString::fromUtf8(message.payload));
            break;
        case WebSocketOpcode::Ping:
            if (answersPings_)
                write(WebSocketOpcode::Pong, message.payload);
            break;
        case WebSocketOpcode::Pong:
            emit pong(message.payload);
            break;
        case WebSocketOpcode::Close:
            // The close code is big-endian in the first two payload bytes: 0x03 0xE8 gives 1000.
            if (message.payload.size() >= 2)
                closeCode_ = static_cast<quint16>((static_cast<quint8>(message.payload[0]) << 8) |
                                                  static_cast<quint8>(message.payload[1]));
            if (!closing_) {
                // The echo carries only the code and drops any reason text.
                write(WebSocketOpcode::Close, message.payload.left(2));
                closing_ = true;
            }
            socket_.disconnectFromHost();
            return;
        case WebSocketOpcode::Binary:
        case WebSocketOpcode::Continuation:
            break;
        }
    }
    if (!fine)
        abort();
}

void WebSocketClient::write(WebSocketOpcode opcode, const QByteArray& payload)
{
    // Each frame gets a fresh random mask; nothing is written unless the upgrade succeeded and the
    // socket is still connected.
    if (isConnected())
        socket_.write(
            webSocketClientFrame(opcode, payload, QRandomGenerator::global()->generate()));
}

void WebSocketClient::sendText(const QByteArray& utf8)
{
    if (!closing_)
        write(WebSocketOpcode::Text, utf8);
}

void WebSocketClient::ping(const QByteArray& payload)
{
    if (!closing_)
        write(WebSocketOpcode::Ping, payload);
}

void WebSocketClient::close(quint16 code)
{
    if (!open_) {
        // Still connecting or waiting for the upgrade's answer: given up, as a browser does.
        abort();
        return;
    }
    // A second close, or a close after the socket dropped, does nothing.
    if (closing_ || !isConnected())
        return;
    closing_ = true;
    // The code goes out big-endian, so 1000 becomes 0x03 0xE8.
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    write(WebSocketOpcode::Close, QByteArray(bytes, 2));
}

void WebSocketClient::abort()
{
    socket_.abort();
    ended();
}

void WebSocketClient::ended()
{
    // Guard so disconnected is emitted once even when abort() and the socket's own disconnected
    // signal both lead here.
    if (ended_)
        return;
    ended_ = true;
    open_ = false;
    emit disconnected();
}

} // namespace pelmora::test
