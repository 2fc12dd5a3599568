#include "web/web_socket_frames.h"

#include <QCryptographicHash>

namespace pelmora {

namespace {

constexpr char kHandshakeGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool isControl(quint8 opcode) { return (opcode & 0x8) != 0; }

bool isKnown(quint8 opcode)
{
    switch (static_cast<WebSocketOpcode>(opcode)) {
    case WebSocketOpcode::Continuation:
    case WebSocketOpcode::Text:
    case WebSocketOpcode::Binary:
    case WebSocketOpcode::Close:
    case WebSocketOpcode::Ping:
    case WebSocketOpcode::Pong:
        return true;
    }
    return false;
}

} // namespace

QByteArray webSocketAccept(const QByteArray& clientKey)
{
    const QByteArray source = clientKey.trimmed() + kHandshakeGuid;
    return QCryptographicHash::hash(source, QCryptographicHash::Sha1).toBase64();
}

bool isWebSocketKey(const QByteArray& clientKey)
{
    const QByteArray key = clientKey.trimmed();
    if (key.size() != 24)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 16;
}

QByteArray webSocketFrame(WebSocketOpcode opcode, const QByteArray& payload)
{
    QByteArray frame;
    const auto size = static_cast<quint64>(payload.size());
    frame.reserve(payload.size() + 10);
    frame.append(static_cast<char>(0x80 | static_cast<quint8>(opcode)));
    if (size < 126) {
        frame.append(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        frame.append(static_cast<char>(126));
        frame.append(static_cast<char>((size >> 8) & 0xFF));
        frame.append(static_cast<char>(size & 0xFF));
    } else {
        frame.append(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(static_cast<char>((size >> shift) & 0xFF));
    }
    frame.append(payload);
    return frame;
}

QByteArray webSocketCloseFrame(quint16 code)
{
    QByteArray payload;
    payload.append(static_cast<char>(code >> 8));
    payload.append(static_cast<char>(code & 0xFF));
    return webSocketFrame(WebSocketOpcode::Close, payload);
}

WebSocketFrameReader::WebSocketFrameReader(qsizetype maxMessageBytes)
    : maxMessageBytes_(maxMessageBytes)
{
}

bool WebSocketFrameReader::fail(quint16 code)
{
    closeCode_ = code;
    pending_.clear();
    fragments_.clear();
    return false;
}

bool WebSocketFrameReader::feed(const QByteArray& bytes, std::vector<Message>& out)
{
    if (failed())
        return false;
    pending_.append(bytes);
    for (;;) {
        const auto* data = reinterpret_cast<const quint8*>(pending_.constData());
        const qsizetype available = pending_.size();
        if (available < 2)
            return true;
        const bool fin = (data[0] & 0x80) != 0;
        const quint8 reserved = data[0] & 0x70;
        const quint8 opcode = data[0] & 0x0F;
        const bool masked = (data[1] & 0x80) != 0;
        quint64 length = data[1] & 0x7F;
        if (reserved != 0 || !masked || !isKnown(opcode))
            return fail(webSocketClose::kProtocolError);
        if (isControl(opcode) && (!fin || length > 125))
            return fail(webSocketClose::kProtocolError);

        qsizetype header = 2;
        if (length == 126) {
            if (available < 4)
                return true;
            length = (quint64{data[2]} << 8) | data[3];
            header = 4;
        } else if (length == 127) {
            if (available < 10)
                return true;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | data[2 + i];
            if (length >> 63)
                return fail(webSocketClose::kProtocolError);
            header = 10;
        }
        // Judged before the payload arrives, so a browser cannot make the server hold more than
        // the limit.
        const quint64 assembled = isControl(opcode) ? 0 : static_cast<quint64>(fragments_.size());
        if (length + assembled > static_cast<quint64>(maxMessageBytes_))
            return fail(webSocketClose::kTooBig);
        const qsizetype frameSize = header + 4 + static_cast<qsizetype>(length);
        if (available < frameSize)
            return true;

        const quint8* mask = data + header;
        QByteArray payload(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(data[header + 4 + i] ^ mask[i % 4]);
        pending_.remove(0, frameSize);

        const auto op = static_cast<WebSocketOpcode>(opcode);
        if (isControl(opcode)) {
            out.push_back({op, std::move(payload)});
        } else if (op == WebSocketOpcode::Continuation) {
            if (!inFragments_)
                return fail(webSocketClose::kProtocolError);
            fragments_.append(payload);
            if (fin) {
                out.push_back({fragmentOpcode_, std::move(fragments_)});
                fragments_.clear();
                inFragments_ = false;
            }
        } else {
            if (inFragments_)
                return fail(webSocketClose::kProtocolError);
            if (fin) {
                out.push_back({op, std::move(payload)});
            } else {
                inFragments_ = true;
                fragmentOpcode_ = op;
                fragments_ = std::move(payload);
            }
        }
    }
}

} // namespace pelmora
