/*
 * Builds and parses WebSocket frames with Qt Core alone. The free functions write single final
 * frames; frameHeader picks the shortest length form, and webSocketClientFrame adds a mask key and
 * XORs the payload with it. WebSocketFrameReader keeps bytes across feed calls in pending_ and
 * cuts complete frames off its front. It unmasks them, then either passes them out at once
 * (control frames) or joins them in fragments_ until the final continuation. It stops for good
 * through fail, which records a close code and drops all buffered bytes.
 */
#include "web/web_socket_frames.h"

#include <QCryptographicHash>

namespace pelmora {

namespace {

// Appended to the trimmed client key before SHA-1 hashing in webSocketAccept.
constexpr char kHandshakeGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Bit 3 of the opcode marks a control frame: Close, Ping and Pong, and also 0xB to 0xF, which
// isKnown refuses.
bool isControl(quint8 opcode) { return (opcode & 0x8) != 0; }

// Any 4-bit value may be cast to the enum because its underlying type is quint8. Values with no
// case, such as 0x3 to 0x7, fall through to false.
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
    // Trimming keeps header blanks out of the hash; the result is the base64 text of the 20-byte
    // SHA-1 digest.
    const QByteArray source = clientKey.trimmed() + kHandshakeGuid;
    return QCryptographicHash::hash(source, QCryptographicHash::Sha1).toBase64();
}

bool isWebSocketKey(const QByteArray& clientKey)
{
    const QByteArray key = clientKey.trimmed();
    // Sixteen bytes always encode to 24 base64 characters. Other lengths are refused before
    // decoding, and the decoding aborts on any character outside base64.
    if (key.size() != 24)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 16;
}

namespace {

// A final frame's header: the opcode, the mask bit and the length in its shortest form.
QByteArray frameHeader(WebSocketOpcode opcode, quint64 size, bool masked, qsizetype reserve)
{
    QByteArray frame;
    // 14 is the longest header: the opcode byte, the length byte, an 8-byte extended length and a
    // 4-byte mask key.
    frame.reserve(reserve + 14);
    // 0x80 is the FIN bit: every frame written here is final.
    frame.append(static_cast<char>(0x80 | static_cast<quint8>(opcode)));
    const char maskBit = masked ? static_cast<char>(0x80) : '\0';
    // Lengths under 126 fit in 7 bits. Up to 0xFFFF, the marker 126 is followed by two big-endian
    // bytes; beyond that, 127 is followed by eight. For example, 300 bytes gives 0x7E, 0x01, 0x2C.
    if (size < 126) {
        frame.append(static_cast<char>(maskBit | static_cast<char>(size)));
    } else if (size <= 0xFFFF) {
        frame.append(static_cast<char>(maskBit | 126));
        frame.append(static_cast<char>((size >> 8) & 0xFF));
        frame.append(static_cast<char>(size & 0xFF));
    } else {
        frame.append(static_cast<char>(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(static_cast<char>((size >> shift) & 0xFF));
    }
    return frame;
}

} // namespace

QByteArray webSocketFrame(WebSocketOpcode opcode, const QByteArray& payload)
{
    QByteArray frame =
        frameHeader(opcode, static_cast<quint64>(payload.size()), false, payload.size());
    frame.append(payload);
    return frame;
}

QByteArray webSocketClientFrame(WebSocketOpcode opcode, const QByteArray& payload, quint32 maskKey)
{
    QByteArray frame =
        frameHeader(opcode, static_cast<quint64>(payload.size()), true, payload.size());
    // The key's bytes go most significant first: 0x11223344 gives 11 22 33 44.
    const char mask[4] = {
        static_cast<char>(maskKey >> 24), static_cast<char>((maskKey >> 16) & 0xFF),
        static_cast<char>((maskKey >> 8) & 0xFF), static_cast<char>(maskKey & 0xFF)};
    frame.append(mask, 4);
    // The payload is XORed in place after it is appended; byte i uses mask[i % 4].
    const qsizetype start = frame.size();
    frame.append(payload);
    char* data = frame.data() + start;
    for (qsizetype i = 0; i < payload.size(); ++i)
        data[i] = static_cast<char>(data[i] ^ mask[i % 4]);
    return frame;
}

QByteArray webSocketCloseFrame(quint16 code)
{
    QByteArray payload;
    // The close payload is the code in big-endian order: 1002 gives 0x03, 0xEA.
    payload.append(static_cast<char>(code >> 8));
    payload.append(static_cast<char>(code & 0xFF));
    return webSocketFrame(WebSocketOpcode::Close, payload);
}

WebSocketFrameReader::WebSocketFrameReader(qsizetype maxMessageBytes, From from)
    : maxMessageBytes_(maxMessageBytes), masked_(from == From::Client)
{
}

// Clearing both buffers leaves a failed reader holding no data. The non-zero closeCode_ makes
// failed() true, and returning false lets feed end with return fail(...).
bool WebSocketFrameReader::fail(quint16 code)
{
    closeCode_ = code;
    pending_.clear();
    fragments_.clear();
    return false;
}

bool WebSocketFrameReader::feed(const QByteArray& bytes, std::vector<Message>& out)
{
    // Once failed, later bytes are ignored and every call returns false.
    if (failed())
        return false;
    pending_.append(bytes);
    // Each pass cuts one complete frame off pending_. It returns true as soon as the next frame is
    // incomplete, leaving that frame's bytes for the next call.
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
        // These checks need only the first two bytes, so a bad frame is refused before its length
        // or payload arrives.
        if (reserved != 0 || masked != masked_ || !isKnown(opcode))
            return fail(webSocketClose::kProtocolError);
        // A control frame must be final and carry at most 125 bytes in the 7-bit field; this also
        // refuses the 126 and 127 length forms for control frames.
        if (isControl(opcode) && (!fin || length > 125))
            return fail(webSocketClose::kProtocolError);

        qsizetype header = 2;
        if (length == 126) {
            if (available < 4)
                return true;
            // Extended 16-bit length, big-endian.
            length = (quint64{data[2]} << 8) | data[3];
            header = 4;
        } else if (length == 127) {
            if (available < 10)
                return true;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | data[2 + i];
            // The top bit of a 64-bit length must be zero.
            if (length >> 63)
                return fail(webSocketClose::kProtocolError);
            header = 10;
        }
        // Judged before the payload arrives, so a browser cannot make the server hold more than
        // the limit.
        const quint64 assembled = isControl(opcode) ? 0 : static_cast<quint64>(fragments_.size());
        // Control frames are judged alone because they never join fragments_. With a limit of 1000
        // and 600 bytes assembled, a continuation of 500 bytes fails as too big.
        if (length + assembled > static_cast<quint64>(maxMessageBytes_))
            return fail(webSocketClose::kTooBig);
        const qsizetype maskBytes = masked ? 4 : 0;
        const qsizetype frameSize = header + maskBytes + static_cast<qsizetype>(length);
        if (available < frameSize)
            return true;

        QByteArray payload(reinterpret_cast<const char*>(data + header + maskBytes),
                           static_cast<qsizetype>(length));
        if (masked) {
            const quint8* mask = data + header;
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(static_cast<quint8>(payload[i]) ^ mask[i % 4]);
        }
        // The payload was copied before its frame is removed; data is taken afresh at the top of
        // the loop because removing bytes can move the buffer.
        pending_.remove(0, frameSize);

        const auto op = static_cast<WebSocketOpcode>(opcode);
        if (isControl(opcode)) {
            // A control frame goes out at once, even in the middle of a fragmented message, and
            // leaves fragments_ as it is.
            out.push_back({op, std::move(payload)});
        } else if (op == WebSocketOpcode::Continuation) {
            // A continuation is only valid while a message is being assembled.
            if (!inFragments_)
                return fail(webSocketClose::kProtocolError);
            fragments_.append(payload);
            if (fin) {
                // The whole message carries the opcode of its first frame.
                out.push_back({fragmentOpcode_, std::move(fragments_)});
                fragments_.clear();
                inFragments_ = false;
            }
        } else {
            // A new data frame may not start while fragments are still open.
            if (inFragments_)
                return fail(webSocketClose::kProtocolError);
            if (fin) {
                out.push_back({op, std::move(payload)});
            } else {
                // A non-final Text or Binary frame opens the assembly; its payload starts
                // fragments_.
                inFragments_ = true;
                fragmentOpcode_ = op;
                fragments_ = std::move(payload);
            }
        }
    }
}

} // namespace pelmora
