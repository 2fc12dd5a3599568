// The request head as the server reads it, and where each path leads.
#include "class_page/class_page_routes.h"
#include "class_page/http_request.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using Status = HttpHead::Status;

// Parses one whole head followed by five body bytes and checks each parsed field. It then feeds
// every shorter prefix to show that a head cut off anywhere is reported as Incomplete, never as
// Bad or Complete.
TEST(HttpHead, ReadsAWholeHeadAndLeavesWhatFollows)
{
    const QByteArray bytes = "GET /ABC234/runs/3.csv?x=1 HTTP/1.1\r\nHost: 10.0.0.5:8080\r\n"
                             "Connection: keep-alive, Upgrade\r\nX-Empty:\r\n\r\nEXTRA";
    const HttpHead head = parseHttpHead(bytes);
    ASSERT_EQ(head.status, Status::Complete);
    // length runs up to and including the blank line, so it leaves out the five bytes of "EXTRA"
    // after it; a caller finds the body at bytes.mid(length).
    EXPECT_EQ(head.length, bytes.size() - 5);
    EXPECT_EQ(head.request.method, "GET");
    EXPECT_EQ(head.request.target, "/ABC234/runs/3.csv?x=1");
    // path is the target with everything from '?' onwards removed.
    EXPECT_EQ(head.request.path, "/ABC234/runs/3.csv");
    // Header names are looked up without regard to case: the name is sent as "Host" and found as
    // "host".
    EXPECT_EQ(head.request.header("host"), "10.0.0.5:8080");
    // The comma-separated value is split into tokens, and each token is compared without regard to
    // case, so "Upgrade" matches "upgrade".
    EXPECT_TRUE(head.request.headerHasToken("connection", "upgrade"));
    EXPECT_FALSE(head.request.headerHasToken("connection", "close"));
    EXPECT_EQ(head.request.header("x-empty"), "");
    // An empty value still counts as a header that is present, and it counts once.
    EXPECT_EQ(head.request.headerCount("x-empty"), 1);

    // Every prefix of a good head is only incomplete.
    for (qsizetype n = 0; n < head.length; ++n)
        EXPECT_EQ(parseHttpHead(QByteArrayView(bytes).first(n)).status, Status::Incomplete) << n;

    // A request line followed straight by the blank line is already a whole head.
    EXPECT_EQ(parseHttpHead("GET / HTTP/1.0\r\n\r\n").status, Status::Complete)
        << "HTTP/1.0 names no host";
}

TEST(HttpHead, RefusesWhatABrowserWouldNotSend)
{
    // Small limits keep the size cases to a few dozen bytes: a request line over 64 bytes, a head
    // over 256 bytes or a fifth header is refused.
    HttpLimits limits;
    limits.requestLine = 64;
    limits.head = 256;
    limits.headerCount = 4;
    const struct
    {
        QByteArray bytes;
        Status status;
    } cases[] = {
        {"get / HTTP/1.1\r\nHost: a\r\n\r\n", Status::Complete}, // a method is any token
        {"G(T / HTTP/1.1\r\nHost: a\r\n\r\n", Status::Bad},
        {"GET / HTTP/1.1 \r\nHost: a\r\n\r\n", Status::Bad},
        {"GET / http/1.1\r\nHost: a\r\n\r\n", Status::Bad},
        {"GET *\r\n", Status::Bad},
        {"GET / HTTP/1.1\r\nHost: a\rX: b\r\n\r\n", Status::Bad},
        {"GET / HTTP/1.1\r\nHost: a\r", Status::Incomplete},
        {"GET / HTTP/1.1\r\nHo\nst: a", Status::Bad}, // wrong before it is even whole
        {"GET / HTTP/1.1\r\nHost a\r\n\r\n", Status::Bad},
        {"GET / HTTP/1.1\r\nHost: a\r\nBad Name: b\r\n\r\n", Status::Bad},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: \x7f\r\n\r\n", Status::Bad},
        {"GET / HTTP/1.1\r\nHost: \xe3\x81\x82\r\n\r\n", Status::Complete},
        {"GET /" + QByteArray(62, 'a') + " HTTP/1.1\r\n", Status::UriTooLong},
        {"GET /" + QByteArray(70, 'a'), Status::UriTooLong},
        {"GET / HTTP/1.1\r\nHost: a\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", Status::HeadersTooLarge},
        {"GET / HTTP/1.1\r\nHost: a\r\nA: " + QByteArray(300, 'x'), Status::HeadersTooLarge},
    };
    // The cases show that a head is judged while it is still arriving. A bare LF inside a header,
    // or a request line already past 64 bytes ("GET /" plus 70 bytes is 75), is refused before any
    // blank line comes. A head ending in a lone CR is only Incomplete, but a CR followed by
    // anything other than LF is Bad. Value bytes above 0x7f pass, while DEL (0x7f) does not.
    for (const auto& c : cases)
        EXPECT_EQ(parseHttpHead(c.bytes, limits).status, c.status) << c.bytes.toStdString();
}

// Routes each method and path against the class code. runId is non-zero only for run downloads.
// The code is matched without regard to case, and the bare code answers AddSlash. An 18-digit id
// is accepted, while a 19-digit one is NotFound even though it fits a qint64. A wrong method on a
// known path gives MethodNotAllowed, but on an unknown path the result stays NotFound.
TEST(ClassPageRoutes, EveryPathBeginsWithTheCode)
{
    using Kind = ClassPageRoute::Kind;
    const QString code = QStringLiteral("ABC234");
    const struct
    {
        const char* method;
        const char* path;
        Kind kind;
        qint64 id;
    } cases[] = {
        {"GET", "/ABC234/", Kind::Page, 0},
        {"GET", "/abc234/", Kind::Page, 0},
        {"GET", "/ABC234", Kind::AddSlash, 0},
        {"GET", "/ABC234/live", Kind::Live, 0},
        {"GET", "/ABC234/runs/12.csv", Kind::RunCsv, 12},
        {"GET", "/ABC234/runs/123456789012345678.png", Kind::RunPng, 123456789012345678},
        {"GET", "/ABC234/runs/1234567890123456789.png", Kind::NotFound, 0},
        {"GET", "/ABC234/runs/0.csv", Kind::NotFound, 0},
        {"GET", "/ABC234/runs/-1.csv", Kind::NotFound, 0},
        {"GET", "/ABC234/runs/.csv", Kind::NotFound, 0},
        {"GET", "/ABC234/runs/1.csv/", Kind::NotFound, 0},
        {"GET", "/ABC234/runs/C:%5Cx.csv", Kind::NotFound, 0},
        {"GET", "/ABC234/live/", Kind::NotFound, 0},
        {"GET", "/ABC234//", Kind::NotFound, 0},
        {"GET", "/ABC234x/", Kind::NotFound, 0},
        {"GET", "/ABC235/", Kind::NotFound, 0},
        {"GET", "/", Kind::NotFound, 0},
        {"GET", "", Kind::NotFound, 0},
        {"POST", "/ABC234/", Kind::MethodNotAllowed, 0},
        {"HEAD", "/ABC234/runs/12.csv", Kind::MethodNotAllowed, 0},
        {"POST", "/ABC235/", Kind::NotFound, 0},
        {"POST", "/ABC234/nothing", Kind::NotFound, 0},
    };
    for (const auto& c : cases) {
        const ClassPageRoute route = routeClassPage(c.method, c.path, code);
        EXPECT_EQ(route.kind, c.kind) << c.method << ' ' << c.path;
        EXPECT_EQ(route.runId, c.id) << c.path;
    }
    // An empty class code matches no path, not even the root.
    EXPECT_EQ(routeClassPage("GET", "/", QString()).kind, Kind::NotFound) << "no code, no page";
}

} // namespace
} // namespace pelmora
