// The class page's server followed by a client it shares no code with, Qt's own QWebSocket (where
// Qt WebSockets is built): the handshake, text frames of every length form, the heartbeat's pings
// answered, a page that talks dropped, and closing.
#include "class_page/class_page_server.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

class SnapshotContent : public ClassPageContent
{
public:
    ClassPageFile page() override
    {
        return {"text/html; charset=utf-8", "<!DOCTYPE html>", {}, {}};
    }
    QByteArray snapshot() override { return QStringLiteral("{\"live\":\"電　圧\"}").toUtf8(); }
    std::optional<ClassPageFile> runFile(qint64, RunFile) override { return std::nullopt; }
};

struct QtPage
{
    explicit QtPage(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages.push_back(message); });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { ended = true; });
        QSignalSpy open(&socket, &QWebSocket::connected);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ABC234/live").arg(port)));
        opened = open.wait(5000);
    }

    QWebSocket socket;
    bool opened = false;
    bool ended = false;
    std::vector<QString> messages;
};

class ClassPageQtClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClassPageServer::Limits limits;
        limits.heartbeat = std::chrono::milliseconds(300);
        limits.silentPage = std::chrono::milliseconds(1500);
        server.setLimits(limits);
        server.setAccessCode(QStringLiteral("ABC234"));
        port = server.listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port, 0);
    }

    SnapshotContent content;
    ClassPageServer server{content};
    quint16 port = 0;
};

TEST_F(ClassPageQtClientTest, FollowsTheUpdatesAndAnswersTheHeartbeat)
{
    QtPage page(port);
    ASSERT_TRUE(page.opened);
    const QByteArray medium(300, 'm');  // a 16-bit length
    const QByteArray large(70000, 'l'); // a 64-bit length
    server.broadcast(medium);
    server.broadcast(large);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.messages.size() >= 3; }, 5000));
    EXPECT_EQ(page.messages[0], QStringLiteral("{\"live\":\"電　圧\"}"));
    EXPECT_EQ(page.messages[1].toUtf8(), medium);
    EXPECT_EQ(page.messages[2].toUtf8(), large);

    // Well past the time a silent page is kept: Qt's client answers the pings and stays.
    QTest::qWait(2500);
    EXPECT_FALSE(page.ended);
    EXPECT_EQ(server.deviceCount(), 1);
    EXPECT_GE(std::count(page.messages.begin(), page.messages.end(), QStringLiteral("{}")), 3);

    // A ping of the page's own is answered.
    QSignalSpy pong(&page.socket, &QWebSocket::pong);
    page.socket.ping("?");
    EXPECT_TRUE(pong.wait(5000));
}

TEST_F(ClassPageQtClientTest, APageThatTalksIsDroppedAndClosingEndsTheOthers)
{
    QtPage talking(port);
    QtPage quiet(port);
    ASSERT_TRUE(talking.opened && quiet.opened);
    talking.socket.sendTextMessage(QStringLiteral("{\"start\":true}"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return talking.ended; }, 5000));
    EXPECT_EQ(server.deviceCount(), 1);

    // A page that closes as a browser does is echoed and leaves.
    QtPage leaving(port);
    ASSERT_TRUE(leaving.opened);
    leaving.socket.close(QWebSocketProtocol::CloseCodeGoingAway);
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaving.ended && server.deviceCount() == 1; }, 5000));

    server.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quiet.ended; }, 5000));
}

} // namespace
} // namespace pelmora
