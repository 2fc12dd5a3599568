// The server side against an independent client, Qt's own QWebSocket, on the loopback.
#include "web/web_socket_peer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <memory>

namespace pelmora {
namespace {

// Accepts one connection, reads its upgrade request's head and hands the socket to a peer.
class OnePeerServer
{
public:
    explicit OnePeerServer(qsizetype maxMessage = 256)
    {
        // Listens on any free loopback port; url() reads the chosen port from serverPort().
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, maxMessage] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, maxMessage] {
                // readyRead can fire again after the peer exists, or before a whole line has
                // arrived; either way nothing is read here.
                if (peer_ || !socket->canReadLine())
                    return;
                QByteArray key;
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine().trimmed();
                    // Header names are compared in lower case because HTTP names ignore case; the
                    // key's value keeps its own case.
                    if (line.toLower().startsWith("sec-websocket-key:"))
                        key = line.mid(line.indexOf(':') + 1).trimmed();
                    // An empty line ends the request head, so the rest of the stream belongs to
                    // the WebSocket protocol.
                    if (line.isEmpty()) {
                        // Removes every connection to the socket's signals, this handler included,
                        // so the peer alone sees the bytes that follow.
                        socket->disconnect();
                        // The peer gets the client's key and this message cap; from here on it
                        // answers the handshake and the frames.
                        peer_ = std::make_unique<WebSocketPeer>(socket, key, maxMessage);
                        return;
                    }
                }
            });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server_.serverPort())); }
    WebSocketPeer* peer() const { return peer_.get(); }

private:
    QTcpServer server_;
    std::unique_ptr<WebSocketPeer> peer_;
};

struct Connected
{
    OnePeerServer server;
    QWebSocket client;

    explicit Connected(qsizetype maxMessage = 256) : server(maxMessage)
    {
        // The spy is attached before open() so the connected signal cannot be missed.
        QSignalSpy open(&client, &QWebSocket::connected);
        client.open(server.url());
        EXPECT_TRUE(open.wait(5000));
        // The client's connected signal can arrive before the event that creates the peer has been
        // handled, so this waits for the peer separately.
        EXPECT_TRUE(QTest::qWaitFor([this] { return server.peer() != nullptr; }, 5000));
    }
};

TEST(WebSocketPeer, TalksWithAnIndependentClient)
{
    Connected c;
    ASSERT_NE(c.server.peer(), nullptr);
    WebSocketPeer& peer = *c.server.peer();

    QSignalSpy texts(&c.client, &QWebSocket::textMessageReceived);
    // 70000 is more than 65535, the largest length the 16-bit form can hold.
    const QByteArray big(70000, 'v'); // the 64-bit length form
    // Full-width characters make the payload multi-byte UTF-8, so any byte-for-character mix-up
    // would change the received text.
    const QString json = QStringLiteral("{\"v\":\"1.23\",\"caption\":\"ＤＣ　Ｖ\"}");
    peer.sendText(json.toUtf8());
    peer.sendText(big);
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.size() == 2; }, 5000));
    EXPECT_EQ(texts[0][0].toString(), json);
    // 'v' is one UTF-8 byte, so 70000 bytes must arrive as 70000 characters.
    EXPECT_EQ(texts[1][0].toString().size(), big.size());

    // The browser's ping is answered; the server's ping is answered by the browser.
    QSignalSpy clientPong(&c.client, &QWebSocket::pong);
    c.client.ping("x");
    EXPECT_TRUE(clientPong.wait(5000));
    QSignalSpy serverPong(&peer, &WebSocketPeer::pong);
    peer.ping();
    EXPECT_TRUE(serverPong.wait(5000));

    QSignalSpy received(&peer, &WebSocketPeer::messageReceived);
    c.client.sendTextMessage(QStringLiteral("hello"));
    ASSERT_TRUE(received.wait(5000));
    // The second signal argument holds the payload bytes.
    EXPECT_EQ(received[0][1].toByteArray(), "hello");

    // The browser closes: the peer echoes and ends.
    QSignalSpy ended(&peer, &WebSocketPeer::disconnected);
    QSignalSpy clientGone(&c.client, &QWebSocket::disconnected);
    c.client.close();
    EXPECT_TRUE(ended.wait(5000));
    // The client may have disconnected while the test waited for ended, so a signal already
    // recorded counts too.
    EXPECT_TRUE(clientGone.size() == 1 || clientGone.wait(5000));
    EXPECT_FALSE(peer.isOpen());
}

TEST(WebSocketPeer, ClosesOnAMessageOverTheLimitAndWhenAskedTo)
{
    {
        // The cap is 64 bytes, and 100 'x' characters are 100 bytes, so the peer must close with
        // the too-much-data code.
        Connected c(64);
        QSignalSpy clientGone(&c.client, &QWebSocket::disconnected);
        c.client.sendTextMessage(QString(100, QLatin1Char('x')));
        ASSERT_TRUE(clientGone.wait(5000));
        EXPECT_EQ(c.client.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    }
    {
        Connected c;
        QSignalSpy clientGone(&c.client, &QWebSocket::disconnected);
        // A close the server starts has its code seen by the client unchanged.
        c.server.peer()->close(webSocketClose::kGoingAway);
        ASSERT_TRUE(clientGone.wait(5000));
        EXPECT_EQ(c.client.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    }
    {
        // Aborted: the browser learns at once, the peer says it ended once.
        Connected c;
        QSignalSpy ended(c.server.peer(), &WebSocketPeer::disconnected);
        QSignalSpy clientGone(&c.client, &QWebSocket::disconnected);
        c.server.peer()->abort();
        ASSERT_TRUE(clientGone.wait(5000));
        // Checked after the client has noticed, so a second disconnected emission by then would
        // make the count 2.
        EXPECT_EQ(ended.size(), 1);
    }
}

} // namespace
} // namespace pelmora
