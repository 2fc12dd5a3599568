// The class page's server on the loopback, against clients that behave and clients that do
// not: wrong codes, other methods, bad and oversized requests, requests that never finish,
// pages that stop reading or answer no ping, floods of connections. Throughout, the pages that
// behave keep their updates. The pages are the tests' own WebSocket client, which runs on every
// platform; class_page_qt_client_test.cpp follows the server with Qt's own where it is built.
#include "class_page/access_code.h"
#include "class_page/class_page_server.h"
#include "web_socket_client.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pelmora {
namespace {

// The access code every fixture server is given; the wrong codes the tests try differ from it by
// one character, one length or an encoding.
const QString kCode = QStringLiteral("ABC234");

// Serves fixed texts and counts what it was asked for.
class FixedContent : public ClassPageContent
{
public:
    // Each call is counted so that tests can show a refused request never reached the content; the
    // last field comes back as the Content-Security-Policy header, as the page test checks.
    ClassPageFile page() override
    {
        ++pages;
        return {"text/html; charset=utf-8", "<!DOCTYPE html><title>page</title>", {},
                "default-src 'none'"};
    }
    // The first text frame every page receives; its 11 bytes give the length byte 0x0b in the
    // frame checked by the Origin test.
    QByteArray snapshot() override { return R"({"hello":1})"; }
    // Only run 7 exists: any other id returns nullopt, which the server answers with 404, as 8.csv
    // shows. The kind chooses both the content type and the file name. Misses are counted too.
    std::optional<ClassPageFile> runFile(qint64 runId, RunFile kind) override
    {
        ++files;
        if (runId != 7)
            return std::nullopt;
        return ClassPageFile{kind == RunFile::Csv ? "text/csv" : "image/png", fileBytes,
                             kind == RunFile::Csv ? QStringLiteral("Sample_7.csv")
                                                  : QStringLiteral("Sample_7.png"),
                             {}};
    }

    // Sent as the body of both run files and compared byte for byte with the CSV reply.
    QByteArray fileBytes = QByteArray("a,b\r\n1,2\r\n");
    int pages = 0;
    int files = 0;
};

// The raw bytes read from one connection, and whether the server ended it before the timeout.
struct Reply
{
    QByteArray bytes;
    bool closedByServer = false;

    // Reads the three digits after "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404. Anything
    // that is not such a status line, including the empty Reply of a failed connect, gives 0.
    int status() const { return bytes.startsWith("HTTP/1.1 ") ? bytes.mid(9, 3).toInt() : 0; }
    // Everything after the first blank line. A reply with no blank line makes indexOf return -1,
    // and mid(3) then returns all but the first three bytes, so only complete replies are compared
    // this way.
    QByteArray body() const { return bytes.mid(bytes.indexOf("\r\n\r\n") + 4); }
    // The header must sit between two CRLFs, so a whole line is matched: "Allow: GET" does not
    // match "Allow: GET, HEAD", and the status line never matches.
    bool hasHeader(const QByteArray& line) const { return bytes.contains("\r\n" + line + "\r\n"); }
};

// Sends `request` as it is and reads until the server closes.
Reply exchange(quint16 port, const QByteArray& request, int timeoutMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A connection that never forms returns an empty Reply, with status 0 and closedByServer
    // false, so the caller's expectations fail instead of hanging.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000))
        return {};
    socket.write(request);
    Reply reply;
    // Polls, collecting bytes on each pass, until the server closes. An upgraded connection stays
    // open, so for it closedByServer is false once timeoutMs has passed.
    reply.closedByServer = QTest::qWaitFor(
        [&] {
            reply.bytes += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    // Collects bytes that arrived between the last poll and the close.
    reply.bytes += socket.readAll();
    return reply;
}

QByteArray get(const QByteArray& path)
{
    // The smallest request the server accepts: the bad-request cases show that a missing Host
    // header gets 400.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

QByteArray upgradeRequest(const QByteArray& path, const QByteArray& extra = {})
{
    // A browser-like upgrade. extra goes before the blank line that ends the headers, so it must
    // end in its own CRLF.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
           "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n" + extra + "\r\n";
}

// A page's WebSocket, counting what it hears.
struct Page
{
    // Opens without waiting. The flags and messages fill in as the event loop runs, so tests wait
    // on them with qWaitFor. A different code can be passed to try a wrong one.
    explicit Page(quint16 port, const QString& code = kCode)
    {
        QObject::connect(&socket, &test::WebSocketClient::connected, [this] { connected = true; });
        QObject::connect(&socket, &test::WebSocketClient::disconnected, [this] { ended = true; });
        QObject::connect(&socket, &test::WebSocketClient::textMessageReceived,
                         [this](const QString& message) { messages.push_back(message); });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/%2/live").arg(port).arg(code)));
    }
    // True once the handshake has either succeeded or ended, so a test can wait until every page
    // has an outcome before it counts them.
    bool settled() const { return connected || ended; }

    test::WebSocketClient socket;
    bool connected = false;
    bool ended = false;
    std::vector<QString> messages;
};

class ClassPageServerTest : public ::testing::Test
{
protected:
    void SetUp() override { start(); }

    // A test may call this again with other Limits. make_unique replaces the previous server,
    // destroying it. Port 0 asks the system for any free port, and a returned 0 means listen
    // failed.
    void start(ClassPageServer::Limits limits = {})
    {
        server_ = std::make_unique<ClassPageServer>(content_);
        server_->setLimits(limits);
        server_->setAccessCode(kCode);
        port_ = server_->listen(QHostAddress::LocalHost, 0);
        ASSERT_NE(port_, 0);
    }

    // Declared before server_, so it is built first and destroyed last, and it outlives every
    // server made from it.
    FixedContent content_;
    std::unique_ptr<ClassPageServer> server_;
    quint16 port_ = 0;
};

TEST(AccessCode, IsSixCharactersThatCannotBeMisread)
{
    for (const QChar c : accessCodeAlphabet())
        EXPECT_FALSE(QStringLiteral("0O1IL").contains(c)) << c.toLatin1();
    QStringList codes;
    // 200 codes must each have kAccessCodeLength characters from the alphabet. More than 195
    // distinct codes means at most four repeats, which catches a generator that repeats itself.
    for (int i = 0; i < 200; ++i) {
        const QString code = makeAccessCode();
        ASSERT_EQ(code.size(), kAccessCodeLength);
        for (const QChar c : code)
            EXPECT_TRUE(accessCodeAlphabet().contains(c)) << qPrintable(code);
        codes << code;
    }
    codes.removeDuplicates();
    EXPECT_GT(codes.size(), 195) << "codes repeat: they are not random";

    // Matching ignores the case of the typed code, needs the exact length, and treats two empty
    // codes as no match.
    EXPECT_TRUE(accessCodeMatches(u"ABC234", u"ABC234"));
    EXPECT_TRUE(accessCodeMatches(u"abc234", u"ABC234")) << "typed in lower case on a tablet";
    EXPECT_FALSE(accessCodeMatches(u"ABC235", u"ABC234"));
    EXPECT_FALSE(accessCodeMatches(u"ABC23", u"ABC234"));
    EXPECT_FALSE(accessCodeMatches(u"ABC2345", u"ABC234"));
    EXPECT_FALSE(accessCodeMatches(u"", u""));
}

TEST_F(ClassPageServerTest, AWrongOrMissingCodeFindsNothingWhateverTheRequest)
{
    // Each request misses by a code character, a length, a percent-encoding, a path prefix or
    // traversal, a run name the server does not serve, or uses another method without the code.
    // All of them must get the same plain 404.
    const QByteArray requests[] = {
        get("/"),
        get("/ABC235/"),
        get("/ABC23/"),
        get("/ABC2345/"),
        get("/favicon.ico"),
        get("/ABC23%34/"),
        get("/../ABC234/"),
        get("//ABC234/"),
        get("/ABC235/runs/7.csv"),
        get("/ABC234/runs/../../etc/passwd"),
        get("/ABC234/runs/07.csv"),
        get("/ABC234/runs/7.exe"),
        get("/ABC234/page.js"),
        "POST /ABC235/ HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc",
        "DELETE / HTTP/1.1\r\nHost: x\r\n\r\n",
        upgradeRequest("/ABC235/live"),
    };
    for (const QByteArray& request : requests) {
        const Reply reply = exchange(port_, request);
        EXPECT_EQ(reply.status(), 404) << request.constData();
        EXPECT_EQ(reply.body(), "404 Not Found\n") << "a plain 404, nothing about codes";
        EXPECT_TRUE(reply.closedByServer);
    }
    // Not one of them reached the content, so the code and path are judged before page() or
    // runFile() is called.
    EXPECT_EQ(content_.pages, 0);
    EXPECT_EQ(content_.files, 0);
}

TEST_F(ClassPageServerTest, ServesThePageAndTheFilesOfKeptRunsOnlyToGet)
{
    Reply page = exchange(port_, get("/ABC234/"));
    EXPECT_EQ(page.status(), 200);
    EXPECT_EQ(page.body(), "<!DOCTYPE html><title>page</title>");
    EXPECT_TRUE(page.hasHeader("Content-Security-Policy: default-src 'none'"));
    // A code typed in lower case finds the page too.
    EXPECT_TRUE(exchange(port_, get("/abc234/")).status() == 200) << "the code typed in lower case";

    // Without the trailing slash the server answers 301, pointing to the slashed path.
    const Reply slash = exchange(port_, get("/ABC234"));
    EXPECT_EQ(slash.status(), 301);
    EXPECT_TRUE(slash.hasHeader("Location: /ABC234/"));

    const Reply csv = exchange(port_, get("/ABC234/runs/7.csv"));
    EXPECT_EQ(csv.status(), 200);
    EXPECT_EQ(csv.body(), content_.fileBytes);
    EXPECT_TRUE(csv.hasHeader("Content-Disposition: attachment; filename=\"Sample_7.csv\""));
    // A query string is ignored when the run file is chosen.
    EXPECT_EQ(exchange(port_, get("/ABC234/runs/7.png?x=1")).status(), 200);
    EXPECT_EQ(exchange(port_, get("/ABC234/runs/8.csv")).status(), 404);

    // The counters are noted here so the loop can show that no other method made the server
    // consult the content.
    const int filesAsked = content_.files;
    const int pagesAsked = content_.pages;
    // 7 methods × 3 paths = 21 requests. Each gets 405 with Allow: GET, including HEAD and the
    // live path.
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "CONNECT"}) {
        for (const char* path : {"/ABC234/", "/ABC234/runs/7.csv", "/ABC234/live"}) {
            const Reply reply = exchange(
                port_, QByteArray(method) + ' ' + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
            EXPECT_EQ(reply.status(), 405) << method << ' ' << path;
            EXPECT_TRUE(reply.hasHeader("Allow: GET"));
        }
    }
    EXPECT_EQ(content_.files, filesAsked) << "another method reached the content";
    EXPECT_EQ(content_.pages, pagesAsked);
}

TEST_F(ClassPageServerTest, RefusesBadAndOversizedRequests)
{
    const struct
    {
        QByteArray request;
        int status;
    } cases[] = {
        {QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400}, // TLS
        {"GET /ABC234/ HTTP/1.1\r\n\r\n", 400},                         // no Host
        {"GET /ABC234/ HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET /ABC234/ HTTP/1.1\nHost: a\n\n", 400},                    // bare line feeds
        {"GET /ABC234/ HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400},
        {"GET  /ABC234/ HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET http://evil/ABC234/ HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET /ABC234/ HTTP/2.0\r\nHost: a\r\n\r\n", 400},
        {QByteArray("GET /ABC234/ HTTP/1.1\r\nHost: a\r\nX: a\0b\r\n\r\n", 42), 400},
        {"GET /" + QByteArray(3000, 'A') + " HTTP/1.1\r\nHost: a\r\n\r\n", 414},
        {"GET /" + QByteArray(3000, 'A'), 414}, // no line end yet: already too long
        {"GET /ABC234/ HTTP/1.1\r\nHost: a\r\nCookie: " + QByteArray(9000, 'c') + "\r\n\r\n", 431},
        {"GET /ABC234/ HTTP/1.1\r\nHost: a\r\n" + QByteArray("X-A: b\r\n").repeated(100) + "\r\n",
         431},
    };
    // Each malformed or oversized request gets its status, and the connection is closed. The
    // 3000-byte target gives 414, and both a 9000-byte Cookie and 100 extra header lines give 431.
    for (const auto& c : cases) {
        const Reply reply = exchange(port_, c.request);
        EXPECT_EQ(reply.status(), c.status) << c.request.left(60).toStdString();
        EXPECT_TRUE(reply.closedByServer);
    }
    // The page was never built for any of them.
    EXPECT_EQ(content_.pages, 0);
}

TEST_F(ClassPageServerTest, AnUnfinishedRequestTimesOutAndAFloodOfConnectionsIsHeldToItsLimit)
{
    ClassPageServer::Limits limits;
    // A 2-second request timeout lets the test wait out the held requests quickly.
    limits.requestTimeout = std::chrono::milliseconds(2000);
    start(limits);

    // This page connects before the flood, to show the flood does not cut it off from updates.
    Page watching(port_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watching.connected; }, 5000));

    // Seventy connections that send half a request and wait: sixty are held until their time
    // runs out, the rest closed at once.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 70; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port_);
        // Each connection breaks off inside the Host header, so its request never ends.
        idle.back()->write("GET /ABC234/ HTTP/1.1\r\nHo");
    }
    // Closed by the server. Qt for Windows may not hear of a close that came with the
    // connection itself until it looks at the socket, as a browser reading it would.
    const auto closed = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->waitForReadyRead(0);
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
    };
    // Of 70 half-finished requests, 60 are held and 10 are closed. Both must happen within 1.5 s,
    // before the 2 s timeout could explain the closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_->requestCount() == 60 && closed() == 10; }, 1500))
        << server_->requestCount() << " held, " << closed() << " closed";

    // Meanwhile the page keeps its updates.
    for (int i = 0; i < 5; ++i)
        server_->broadcast(QByteArray("{\"n\":") + QByteArray::number(i) + '}');
    // Six messages: the snapshot plus the five broadcasts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watching.messages.size() == 6; }, 3000));

    // Once requestTimeout has passed, all 70 are closed. Five seconds leaves a margin over the 2 s
    // limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed() == 70; }, 5000))
        << "a request that never finished was held past its time";
    // No request is held any longer, a new one is served, and the page that was watching is still
    // connected.
    EXPECT_EQ(server_->requestCount(), 0);
    EXPECT_EQ(exchange(port_, get("/ABC234/")).status(), 200);
    EXPECT_TRUE(watching.connected && !watching.ended);
}

TEST_F(ClassPageServerTest, SixtyPagesWatchAndTheNextIsToldTheRoomIsFull)
{
    std::vector<std::unique_ptr<Page>> pages;
    // 70 pages open at once. The assertions below expect 60 to connect and the other 10 to end.
    for (int i = 0; i < 70; ++i)
        pages.push_back(std::make_unique<Page>(port_));
    // Waits up to 10 s until every page has either connected or ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p->settled(); }); },
        10000));
    const auto connected = std::count_if(pages.begin(), pages.end(), [](const auto& p) { return p->connected; });
    EXPECT_EQ(connected, 60);
    EXPECT_EQ(server_->deviceCount(), 60);
    // Each page that connected heard the snapshot first.
    for (const auto& page : pages) {
        if (page->connected) {
            ASSERT_FALSE(page->messages.empty());
            EXPECT_EQ(page->messages.front(), QStringLiteral("{\"hello\":1}")) << "the snapshot first";
        }
    }

    // While the room is full, the page itself gets 503 with a Japanese notice, and so does an
    // upgrade. A wrong code still gets 404, so fullness shows only to those who have the code.
    const Reply full = exchange(port_, get("/ABC234/"));
    EXPECT_EQ(full.status(), 503);
    EXPECT_TRUE(QString::fromUtf8(full.body()).contains(QStringLiteral("満員です")));
    EXPECT_EQ(exchange(port_, upgradeRequest("/ABC234/live")).status(), 503);
    EXPECT_EQ(exchange(port_, get("/ABC235/")).status(), 404) << "a wrong code learns nothing";

    // After one broadcast every connected page holds exactly two messages: the snapshot and this
    // update. Refused pages are skipped.
    server_->broadcast("{\"x\":1}");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(pages.begin(), pages.end(), [](const auto& p) {
                return !p->connected || p->messages.size() == 2;
            });
        },
        5000));

    // One leaves: a place is free again.
    const auto leaving = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p->connected; });
    (*leaving)->socket.close();
    // When one page leaves, the count drops from 60 to 59 and the page is served again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_->deviceCount() == 59; }, 3000));
    EXPECT_EQ(exchange(port_, get("/ABC234/")).status(), 200);
}

TEST_F(ClassPageServerTest, APageThatStopsReadingIsDroppedAndTheOthersKeepTheirUpdates)
{
    ClassPageServer::Limits limits;
    // 64 × 1024 = 65,536 bytes, against updates of 8 + 61,440 + 2 = 61,450 bytes each, so a page
    // that reads nothing is dropped after a few updates.
    limits.queuedBytes = 64 * 1024;
    start(limits);
    QSignalSpy dropped(server_.get(), &ClassPageServer::deviceDropped);

    Page good(port_);
    // A page that completes its handshake and then reads nothing more.
    QTcpSocket stuck;
    stuck.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck.state() == QAbstractSocket::ConnectedState; }, 3000));
    stuck.write(upgradeRequest("/ABC234/live"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return good.connected && server_->deviceCount() == 2; }, 5000));
    // A one-byte read buffer stops Qt from draining the socket, so the system buffers fill and the
    // server's writes to this page back up.
    stuck.setReadBufferSize(1);

    const QByteArray large = "{\"pad\":\"" + QByteArray(60 * 1024, 'x') + "\"}";
    int sent = 0;
    // Broadcasts until the drop is signalled, up to 2000 updates. qWait(0) lets events run on each
    // pass, and every 20th pass waits 20 ms.
    while (dropped.isEmpty() && sent < 2000) {
        server_->broadcast(large);
        ++sent;
        QTest::qWait(sent % 20 == 0 ? 20 : 0);
    }
    // Exactly one page, the stuck one, was dropped.
    ASSERT_EQ(dropped.size(), 1) << "the stuck page was never dropped after " << sent << " updates";
    EXPECT_EQ(server_->deviceCount(), 1);
    // The good page must receive the snapshot plus every update sent. At most 2000 × 61,450 ≈ 123
    // MB must arrive, so it is given 20 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return good.messages.size() == static_cast<std::size_t>(sent) + 1; }, 20000))
        << good.messages.size() << " of " << sent + 1;
    EXPECT_FALSE(good.ended);
}

TEST_F(ClassPageServerTest, APageThatSendsAnythingIsDropped)
{
    Page talking(port_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return talking.connected; }, 5000));
    // Any text from a page ends its connection, and the device count falls to 0.
    talking.socket.sendText("{\"start\":true}");
    EXPECT_TRUE(QTest::qWaitFor([&] { return talking.ended; }, 5000));
    EXPECT_EQ(server_->deviceCount(), 0);
}

TEST_F(ClassPageServerTest, AWebSocketFromAnotherSiteIsRefused)
{
    // A foreign Origin gets 403, and a plain GET of the live path gets 426.
    EXPECT_EQ(exchange(port_, upgradeRequest("/ABC234/live", "Origin: http://evil.example\r\n")).status(), 403);
    EXPECT_EQ(exchange(port_, get("/ABC234/live")).status(), 426) << "a plain GET of the updates";
    // 500 ms is enough here: the upgraded connection stays open, so exchange returns at the
    // timeout with whatever has arrived.
    const Reply same = exchange(port_, upgradeRequest("/ABC234/live", "Origin: http://127.0.0.1\r\n"), 500);
    EXPECT_TRUE(same.bytes.startsWith("HTTP/1.1 101")) << same.bytes.constData();
    // The accept value of the protocol's worked example, then the snapshot in one text frame.
    EXPECT_TRUE(same.hasHeader("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    // 0x81 is a final text frame, and 0x0b is its unmasked length of 11, followed by the snapshot.
    EXPECT_EQ(same.body(), QByteArray("\x81\x0b{\"hello\":1}"));
}

TEST_F(ClassPageServerTest, AnUpgradeUnlikeABrowsersIsRefused)
{
    // Holds neither the key nor the version, so each case adds exactly what it tests.
    const QByteArray start = "GET /ABC234/live HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                             "Connection: Upgrade\r\n";
    const QByteArray key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const QByteArray version = "Sec-WebSocket-Version: 13\r\n";
    const struct
    {
        const char* what;
        QByteArray request;
    } cases[] = {
        {"no key", start + version + "\r\n"},
        {"a key of 5 bytes", start + "Sec-WebSocket-Key: aGVsbG8=\r\n" + version + "\r\n"},
        {"two keys", start + key + key + version + "\r\n"},
        {"version 8", start + key + "Sec-WebSocket-Version: 8\r\n\r\n"},
        {"HTTP/1.0", QByteArray(start).replace("HTTP/1.1", "HTTP/1.0") + key + version + "\r\n"},
    };
    // Every upgrade unlike a browser's gets 400 and is closed, and no device is ever counted.
    for (const auto& c : cases) {
        const Reply reply = exchange(port_, c.request);
        EXPECT_EQ(reply.status(), 400) << c.what;
        EXPECT_TRUE(reply.closedByServer) << c.what;
    }
    EXPECT_EQ(server_->deviceCount(), 0);
}

TEST_F(ClassPageServerTest, APageThatAnswersNoPingIsDroppedWhileTheOthersHearFromTheServer)
{
    ClassPageServer::Limits limits;
    // With a 300 ms heartbeat and a 2 s silence limit, the page that answers nothing is dropped
    // well within the 8 s wait. The awake page could hear about six heartbeats in 2 s, so 3 leaves
    // room.
    limits.heartbeat = std::chrono::milliseconds(300);
    limits.silentPage = std::chrono::milliseconds(2000);
    start(limits);
    QSignalSpy dropped(server_.get(), &ClassPageServer::deviceDropped);

    Page awake(port_);
    Page asleep(port_);
    // This page stops replying to the server's pings.
    asleep.socket.setAnswersPings(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return awake.connected && asleep.connected; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return asleep.ended; }, 8000)) << "a silent page is kept";
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_TRUE(!awake.ended) << "a page that answers its pings was dropped";
    EXPECT_EQ(server_->deviceCount(), 1);
    // Nothing changed, yet the page heard from the server: an empty update each heartbeat.
    EXPECT_GE(std::count(awake.messages.begin(), awake.messages.end(), QStringLiteral("{}")), 3);
}

TEST_F(ClassPageServerTest, ClosingEndsEveryConnectionAtOnce)
{
    Page a(port_);
    Page b(port_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.connected && b.connected; }, 5000));
    // A raw connection that sends nothing is counted as a held request.
    QTcpSocket asking;
    asking.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->requestCount() == 1; }, 3000));

    // Attached before close(), so that the count signals that close() emits are caught.
    QSignalSpy count(server_.get(), &ClassPageServer::deviceCountChanged);
    // close() acts before it returns: the server stops listening, both counts read 0, and the last
    // count signal carries 0.
    server_->close();
    EXPECT_FALSE(server_->isListening());
    EXPECT_EQ(server_->deviceCount(), 0);
    EXPECT_EQ(server_->requestCount(), 0);
    ASSERT_FALSE(count.isEmpty());
    EXPECT_EQ(count.last().at(0).toInt(), 0);
    // Both pages and the raw connection then see their connections end.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return a.ended && b.ended && asking.state() == QAbstractSocket::UnconnectedState; }, 3000));

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port_);
    EXPECT_FALSE(late.waitForConnected(1000)) << "still listening after sharing was turned off";
}

TEST_F(ClassPageServerTest, ListensOnTheChosenAddressOnlyAndMovesPastATakenPort)
{
    // Every 127.x.y.z reaches this machine; the server answers on 127.0.0.1 alone.
    QTcpSocket other;
    other.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port_);
    EXPECT_FALSE(other.waitForConnected(1000));
    EXPECT_EQ(server_->address(), QHostAddress(QHostAddress::LocalHost));

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    ClassPageServer second(content_);
    // The test expects the third argument to limit how many ports are tried, one after another.
    // With one try, the taken port alone is tried and 0 comes back; with five, the next free port
    // falls between port + 1 and port + 4.
    EXPECT_EQ(second.listen(QHostAddress::LocalHost, taken.serverPort(), 1), 0);
    const quint16 next = second.listen(QHostAddress::LocalHost, taken.serverPort(), 5);
    EXPECT_GT(next, taken.serverPort());
    EXPECT_LE(next, taken.serverPort() + 4);
}

} // namespace
} // namespace pelmora
