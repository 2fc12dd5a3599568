/*
 * Tests the WebSocket handshake helpers, the frame writers for both sides and the incremental
 * frame reader. Server frames are written unmasked in the shortest of the 7-bit, 16-bit and 64-bit
 * length forms, and client frames are masked with a given 32-bit key. The reader accepts bytes in
 * chunks of any size and appends each complete message to an output vector. It joins fragments and
 * lets control frames through between them. Once it refuses a stream it refuses all later input
 * and reports a close code.
 */
#include "web/web_socket_frames.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace pelmora {
namespace {

// Takes ints so that byte values above 0x7F can be written without casts at each call site.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// A frame as a browser sends it: masked with a fixed key.
QByteArray clientFrame(int first, const QByteArray& payload, int lengthBytes = 0)
{
    // The key of the protocol's worked example, so this helper reproduces its masked "Hello"
    // bytes.
    const QByteArray mask = bytes({0x37, 0xfa, 0x21, 0x3d});
    QByteArray frame;
    frame.append(static_cast<char>(first));
    const auto size = static_cast<quint64>(payload.size());
    // lengthBytes 0 picks the shortest form, while 2 or 8 force the 16-bit or 64-bit form even for
    // short payloads. The 0x80 mask bit is always set.
    if (lengthBytes == 0 && size < 126) {
        frame.append(static_cast<char>(0x80 | size));
    } else if (lengthBytes == 2 || (lengthBytes == 0 && size <= 0xFFFF)) {
        frame.append(static_cast<char>(0x80 | 126));
        frame.append(static_cast<char>(size >> 8));
        frame.append(static_cast<char>(size & 0xFF));
    } else {
        frame.append(static_cast<char>(0x80 | 127));
        // The 64-bit length goes out high byte first.
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(static_cast<char>((size >> shift) & 0xFF));
    }
    frame.append(mask);
    // Payload byte i is XORed with key byte i mod 4.
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(static_cast<char>(payload[i] ^ mask[i % 4]));
    return frame;
}

TEST(WebSocketHandshake, AcceptsTheKeyAsBrowsersComputeIt)
{
    // The worked example of the protocol's definition.
    EXPECT_EQ(webSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // Spaces around the key are trimmed before the accept value is computed.
    EXPECT_EQ(webSocketAccept(" dGhlIHNhbXBsZSBub25jZQ== "), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_TRUE(isWebSocketKey("dGhlIHNhbXBsZSBub25jZQ=="));
    // Rejected are an empty key, a key without padding, one with a foreign character, and two
    // well-formed values that decode to 5 and 17 bytes instead of 16.
    for (const char* bad : {"", "dGhlIHNhbXBsZSBub25jZQ", "dGhlIHNhbXBsZSBub25jZQ=!", "aGVsbG8=",
                            "dGhlIHNhbXBsZSBub25jZXM="})
        EXPECT_FALSE(isWebSocketKey(bad)) << bad;
}

TEST(WebSocketServerFrames, UseTheShortestLengthAndNoMask)
{
    EXPECT_EQ(webSocketFrame(WebSocketOpcode::Text, "Hello"), bytes({0x81, 0x05}) + "Hello");
    // The close payload is the status code 1001 as two big-endian bytes.
    EXPECT_EQ(webSocketCloseFrame(1001), bytes({0x88, 0x02, 0x03, 0xE9}));
    struct Case { qsizetype size; QByteArray header; };
    // 125 is the largest 7-bit length. 126 and 65535 use the 16-bit form, and 65536 needs the
    // 64-bit form.
    for (const Case& c : {Case{125, bytes({0x81, 125})}, Case{126, bytes({0x81, 126, 0x00, 126})},
                          Case{65535, bytes({0x81, 126, 0xFF, 0xFF})},
                          Case{65536, bytes({0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0})}}) {
        const QByteArray frame = webSocketFrame(WebSocketOpcode::Text, QByteArray(c.size, 'x'));
        EXPECT_EQ(frame.left(c.header.size()), c.header) << c.size;
        EXPECT_EQ(frame.size(), c.header.size() + c.size) << c.size;
    }
}

TEST(WebSocketClientFrames, AreMaskedInTheShortestLengthForm)
{
    // The worked example of the protocol's definition: "Hello" masked with 37 fa 21 3d.
    EXPECT_EQ(webSocketClientFrame(WebSocketOpcode::Text, "Hello", 0x37fa213d),
              bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}));
    // Sizes sit on each form boundary. clientFrame defaults to the shortest form, so equality
    // shows the writer picks it too.
    for (const qsizetype size : {0, 125, 126, 65535, 65536}) {
        const QByteArray payload(size, 'p');
        EXPECT_EQ(webSocketClientFrame(WebSocketOpcode::Binary, payload, 0x37fa213d),
                  clientFrame(0x82, payload))
            << size;
    }
}

TEST(WebSocketFrameReader, OnTheClientSideReadsAServersFramesAndNoMaskedOnes)
{
    const QByteArray large(70000, 'x');
    const QByteArray stream = webSocketFrame(WebSocketOpcode::Text, "Hello") +
                              webSocketFrame(WebSocketOpcode::Ping, {}) +
                              webSocketFrame(WebSocketOpcode::Text, large) + webSocketCloseFrame(1001);
    // The reader is set up for a server's stream with a 1 MiB limit. 7-byte chunks split headers
    // and the 16-bit and 64-bit length fields across feed calls, and 70000 bytes needs the 64-bit
    // form.
    WebSocketFrameReader reader(1 << 20, WebSocketFrameReader::From::Server);
    std::vector<WebSocketFrameReader::Message> out;
    for (qsizetype at = 0; at < stream.size(); at += 7)
        ASSERT_TRUE(reader.feed(stream.mid(at, 7), out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].payload, "Hello");
    EXPECT_EQ(out[1].opcode, WebSocketOpcode::Ping);
    EXPECT_EQ(out[2].payload, large);
    // The close frame's payload is delivered raw, as the two code bytes.
    EXPECT_EQ(out[3].payload, bytes({0x03, 0xE9}));

    WebSocketFrameReader masked(64, WebSocketFrameReader::From::Server);
    // On the client side a masked frame is a protocol error.
    EXPECT_FALSE(masked.feed(clientFrame(0x81, "hi"), out)) << "a server never masks";
    EXPECT_EQ(masked.closeCode(), webSocketClose::kProtocolError);
}

TEST(WebSocketFrameReader, ReadsMessagesHoweverTheBytesArrive)
{
    // "Hel" and "lo" in two fragments with a ping between them, then a close.
    const QByteArray stream = clientFrame(0x01, "Hel") + clientFrame(0x89, "?") +
                              clientFrame(0x80, "lo") + clientFrame(0x88, bytes({0x03, 0xE8}));
    // Chunks of 1, 3 and the whole stream must give the same messages. The ping is complete before
    // the fragmented text ends, so it is delivered first.
    for (qsizetype chunk : {qsizetype{1}, qsizetype{3}, stream.size()}) {
        // The one-argument reader expects client frames, which must be masked, as the next test
        // shows.
        WebSocketFrameReader reader(1024);
        std::vector<WebSocketFrameReader::Message> out;
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            ASSERT_TRUE(reader.feed(stream.mid(at, chunk), out));
        ASSERT_EQ(out.size(), 3u) << chunk;
        EXPECT_EQ(out[0].opcode, WebSocketOpcode::Ping);
        EXPECT_EQ(out[0].payload, "?");
        EXPECT_EQ(out[1].opcode, WebSocketOpcode::Text);
        EXPECT_EQ(out[1].payload, "Hello");
        EXPECT_EQ(out[2].opcode, WebSocketOpcode::Close);
        EXPECT_FALSE(reader.failed());
    }
    // The worked example of the protocol's definition: a masked "Hello".
    WebSocketFrameReader reader(16);
    std::vector<WebSocketFrameReader::Message> out;
    ASSERT_TRUE(reader.feed(bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, "Hello");
    // Lengths in the two longer forms are read too.
    out.clear();
    // The same reader keeps working after earlier messages. One frame forces the 16-bit length
    // form and the other the 64-bit form.
    ASSERT_TRUE(reader.feed(clientFrame(0x82, "abc", 2) + clientFrame(0x82, "de", 8), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].payload, "de");
}

TEST(WebSocketFrameReader, RefusesWhatABrowserNeverSends)
{
    struct Case
    {
        const char* what;
        QByteArray stream;
        quint16 code;
    };
    // With a limit of 64 bytes, a 65-byte message is too big. Two 40-byte fragments also fail
    // together, because 80 exceeds the limit though each fits. Control frames may not be
    // fragmented or carry more than 125 bytes, and 0xC1 sets a reserved bit.
    const QByteArray unmasked = bytes({0x81, 0x02}) + "hi";
    const Case cases[] = {
        {"unmasked", unmasked, webSocketClose::kProtocolError},
        {"reserved bit", clientFrame(0xC1, "hi"), webSocketClose::kProtocolError},
        {"unknown opcode", clientFrame(0x83, "hi"), webSocketClose::kProtocolError},
        {"fragmented ping", clientFrame(0x09, "hi"), webSocketClose::kProtocolError},
        {"long ping", clientFrame(0x89, QByteArray(126, 'x')), webSocketClose::kProtocolError},
        {"stray continuation", clientFrame(0x80, "hi"), webSocketClose::kProtocolError},
        {"new message inside fragments", clientFrame(0x01, "a") + clientFrame(0x81, "b"),
         webSocketClose::kProtocolError},
        {"message over the limit", clientFrame(0x81, QByteArray(65, 'x')), webSocketClose::kTooBig},
        {"fragments over the limit", clientFrame(0x01, QByteArray(40, 'x')) + clientFrame(0x80, QByteArray(40, 'x')),
         webSocketClose::kTooBig},
    };
    for (const Case& c : cases) {
        WebSocketFrameReader reader(64);
        std::vector<WebSocketFrameReader::Message> out;
        EXPECT_FALSE(reader.feed(c.stream, out)) << c.what;
        EXPECT_EQ(reader.closeCode(), c.code) << c.what;
        // After an error the reader stays failed, so even a valid frame is refused.
        EXPECT_FALSE(reader.feed(clientFrame(0x81, "ok"), out)) << c.what << ": read after the error";
    }
}

TEST(WebSocketFrameReader, JudgesAHugeMessageByItsHeaderAlone)
{
    // Only the header of a 4 GiB message: refused at once, nothing waits for its payload.
    WebSocketFrameReader reader(4096);
    std::vector<WebSocketFrameReader::Message> out;
    // 0xFF is the mask bit plus the 64-bit form, and the length of 2^32 is refused before any mask
    // key or payload arrives.
    EXPECT_FALSE(reader.feed(bytes({0x82, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0}), out));
    EXPECT_EQ(reader.closeCode(), webSocketClose::kTooBig);
}

} // namespace
} // namespace pelmora
