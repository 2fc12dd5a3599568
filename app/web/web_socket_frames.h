// The WebSocket wire format (RFC 6455) as the class page's server speaks it: the handshake's
// accept value, the frames a server sends (never masked), and a reader of what a browser sends
// (always masked). The client's side (masked frames out, a server's frames in) serves the tests'
// own client where Qt's is missing. Qt Core only, so the server needs nothing beyond Qt's own
// network module on every platform the program runs on.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace pelmora {

enum class WebSocketOpcode : quint8 {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the server sends.
namespace webSocketClose {
inline constexpr quint16 kNormal = 1000;
inline constexpr quint16 kGoingAway = 1001;
inline constexpr quint16 kProtocolError = 1002;
inline constexpr quint16 kTooBig = 1009;
} // namespace webSocketClose

// Sec-WebSocket-Accept for the client's Sec-WebSocket-Key (as sent, surrounding blanks removed).
QByteArray webSocketAccept(const QByteArray& clientKey);

// Whether a Sec-WebSocket-Key is what a client must send: 16 bytes in base64.
bool isWebSocketKey(const QByteArray& clientKey);

// One unfragmented frame from the server.
QByteArray webSocketFrame(WebSocketOpcode opcode, const QByteArray& payload);
QByteArray webSocketCloseFrame(quint16 code);
// One unfragmented frame from a client: masked with `maskKey` (its bytes most significant
// first).
QByteArray webSocketClientFrame(WebSocketOpcode opcode, const QByteArray& payload,
                                quint32 maskKey);

// Reads a browser's frames (or, for a client, a server's) from the bytes as they arrive.
// Messages split over continuation frames come out whole; control frames come out as they
// arrive, even between fragments. Anything the other side must not send (a browser's frame
// unmasked, a server's masked, reserved bits, a fragmented or long control frame, an unknown
// opcode, a continuation out of place) ends the reading with a protocol error; a message longer
// than the limit ends it as too big. After an error the reader takes nothing more: the
// connection is to be closed with closeCode().
class WebSocketFrameReader
{
public:
    struct Message
    {
        WebSocketOpcode opcode;
        QByteArray payload;
    };

    // Who sends the frames read: a client masks every frame, a server none.
    enum class From { Client, Server };

    explicit WebSocketFrameReader(qsizetype maxMessageBytes, From from = From::Client);

    // Appends bytes and moves every message completed by them to `out`. Returns false once
    // the stream is broken.
    bool feed(const QByteArray& bytes, std::vector<Message>& out);

    bool failed() const { return closeCode_ != 0; }
    // The close code that tells the browser why (0 while nothing is wrong).
    quint16 closeCode() const { return closeCode_; }

private:
    bool fail(quint16 code);

    qsizetype maxMessageBytes_;
    bool masked_;
    QByteArray pending_;          // bytes of frames not yet complete
    QByteArray fragments_;        // a data message being assembled
    WebSocketOpcode fragmentOpcode_ = WebSocketOpcode::Continuation;
    bool inFragments_ = false;
    quint16 closeCode_ = 0;
};

} // namespace pelmora
