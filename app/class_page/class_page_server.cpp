/*
 * Serves the class page over HTTP/1.1 and WebSocket from one QTcpServer. An accepted socket below
 * the request limit gets an Exchange with a deadline. readRequest peeks until parseHttpHead has a
 * whole head, dispatch routes it, and answer writes one response in chunks, then closes. A live
 * request becomes a WebSocketPeer in devices_; it gets the content's snapshot and then every
 * broadcast. heartbeat pings devices and drops silent ones, and sweep aborts exchanges past their
 * deadline.
 */
#include "class_page/class_page_server.h"

#include "class_page/class_page_routes.h"
#include "web/web_socket_peer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace pelmora {
namespace {

using Clock = std::chrono::steady_clock;

// Answers are handed to the socket this much at a time, so that a slow reader holds no more.
constexpr qsizetype kWriteChunk = 64 * 1024;
// What a page may send before it is taken for something else: the WebSocket's own control
// frames only.
constexpr qsizetype kLargestIncomingMessage = 1024;
// A page's socket holds no more unread than this: the peer reads whatever arrives at once.
constexpr qint64 kPageReadBuffer = 64 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// Every answer carries Content-Length and closes its connection, so each connection serves one
// request. no-store keeps browsers from caching the page or the run files.
QByteArray response(int status, const QByteArray& contentType, const QByteArray& body,
                    const QByteArray& extraHeaders = {})
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Referrer-Policy: no-referrer\r\n"
            "Connection: close\r\n";
    head += extraHeaders;
    head += "\r\n";
    return head + body;
}

// A refusal says only what its status says.
QByteArray plain(int status, const QByteArray& extraHeaders = {})
{
    return response(status, "text/plain; charset=utf-8",
                    QByteArray::number(status) + ' ' + reasonOf(status) + '\n', extraHeaders);
}

// The 503 answer when limits_.devices pages are connected. It has a Retry-After of 30 seconds and
// a policy allowing only its inline style.
QByteArray fullPage()
{
    const QByteArray body = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>満員です</title></head><body style=\"font-family:sans-serif;padding:1em\">"
        "<h1>満員です</h1><p>見ている端末が多すぎます。しばらくしてから、もう一度開いてください。</p>"
        "</body></html>\n").toUtf8();
    return response(503, "text/html; charset=utf-8", body,
                    "Retry-After: 30\r\nContent-Security-Policy: default-src 'none'; "
                    "style-src 'unsafe-inline'\r\n");
}

// "Sample_2026412930.csv" as a header value: the names are the program's own, plain ASCII.
QByteArray attachment(const QString& name)
{
    // Anything outside printable ASCII, a double quote or a backslash becomes '_', so the name
    // stays inside the quoted header value.
    QByteArray ascii;
    for (const QChar c : name)
        ascii += c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\'
                     ? static_cast<char>(c.unicode())
                     : '_';
    return "Content-Disposition: attachment; filename=\"" + ascii + "\"\r\n";
}

} // namespace

ClassPageServer::ClassPageServer(ClassPageContent& content, QObject* parent)
    : QObject(parent), content_(content)
{
    // Every 250 ms, so a deadline is enforced within about that much after it passes.
    sweep_.setInterval(250);
    connect(&sweep_, &QTimer::timeout, this, &ClassPageServer::sweep);
    connect(&heartbeat_, &QTimer::timeout, this, &ClassPageServer::heartbeat);
}

ClassPageServer::~ClassPageServer()
{
    close();
}

quint16 ClassPageServer::listen(const QHostAddress& address, quint16 port, int tries)
{
    close();
    auto tcp = std::make_unique<QTcpServer>();
    // Tries port, port + 1 and so on, for tries ports (at least one), never past 65535. For
    // example, 8080 with tries 3 tries 8080, 8081 and 8082. 0 means none could be bound.
    for (int i = 0; i < std::max(tries, 1) && port + i <= 65535; ++i) {
        if (tcp->listen(address, static_cast<quint16>(port + i)))
            break;
    }
    if (!tcp->isListening())
        return 0;
    tcp_ = std::move(tcp);
    connect(tcp_.get(), &QTcpServer::newConnection, this, &ClassPageServer::takeConnections);
    sweep_.start();
    heartbeat_.start(limits_.heartbeat);
    return tcp_->serverPort();
}

bool ClassPageServer::isListening() const
{
    return tcp_ && tcp_->isListening();
}

QHostAddress ClassPageServer::address() const
{
    return isListening() ? tcp_->serverAddress() : QHostAddress();
}

quint16 ClassPageServer::port() const
{
    return isListening() ? tcp_->serverPort() : 0;
}

void ClassPageServer::close()
{
    sweep_.stop();
    heartbeat_.stop();
    if (tcp_) {
        // The server's signals are cut first, so no connection is taken during the teardown.
        tcp_->disconnect(this);
        tcp_->close();
    }
    // Every connection at once, none waiting for what it still had to send.
    auto exchanges = std::move(exchanges_);
    // The members are emptied before any socket is aborted.
    exchanges_.clear();
    for (auto& [socket, exchange] : exchanges) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    const bool hadDevices = !devices_.empty();
    auto devices = std::move(devices_);
    devices_.clear();
    for (const Device& device : devices) {
        device.peer->disconnect(this);
        device.peer->abort();
        device.peer->deleteLater();
    }
    // The event loop deletes the server, and tcp_ is left null.
    if (tcp_)
        tcp_.release()->deleteLater();
    if (hadDevices)
        emit deviceCountChanged(0);
}

void ClassPageServer::takeConnections()
{
    while (tcp_ && tcp_->hasPendingConnections()) {
        QTcpSocket* socket = tcp_->nextPendingConnection();
        // Reparented from the QTcpServer, so deleting that server in close does not delete the
        // socket with it.
        socket->setParent(this);
        if (static_cast<int>(exchanges_.size()) >= limits_.requests) {
            // A flood of connections: no answer, no reading.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Qt stops reading from the system when this is full: a head never takes more.
        socket->setReadBufferSize(limits_.http.head + 1);
        // The deadline for a whole head; answer replaces it with a response deadline.
        exchanges_[socket] = Exchange{Clock::now() + limits_.requestTimeout, false, {}, 0};
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { writeMore(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        // Read at once, for bytes that arrived with the connection.
        readRequest(socket);
    }
}

void ClassPageServer::readRequest(QTcpSocket* socket)
{
    const auto found = exchanges_.find(socket);
    if (found == exchanges_.end())
        return;
    if (found->second.answering) {
        // Whatever else it sends is not read as a request.
        socket->skip(socket->bytesAvailable());
        return;
    }
    // Peeked, not read, until the head is whole: what follows an upgrade's head is the page's.
    const QByteArray bytes = socket->peek(limits_.http.head + 1);
    // Incomplete waits for the next readyRead; every other status is answered once.
    const HttpHead head = parseHttpHead(bytes, limits_.http);
    switch (head.status) {
    case HttpHead::Status::Incomplete:
        return;
    case HttpHead::Status::Bad:
        answer(socket, plain(400));
        return;
    case HttpHead::Status::UriTooLong:
        answer(socket, plain(414));
        return;
    case HttpHead::Status::HeadersTooLarge:
        answer(socket, plain(431));
        return;
    case HttpHead::Status::Complete:
        dispatch(socket, head);
        return;
    }
}

void ClassPageServer::dispatch(QTcpSocket* socket, const HttpHead& head)
{
    const HttpRequest& request = head.request;
    const ClassPageRoute route = routeClassPage(request.method, request.path, code_);
    using Kind = ClassPageRoute::Kind;
    switch (route.kind) {
    case Kind::NotFound:
        answer(socket, plain(404));
        return;
    case Kind::MethodNotAllowed:
        answer(socket, plain(405, "Allow: GET\r\n"));
        return;
    case Kind::AddSlash:
        // Location is the requested path plus '/', so /CODE goes to /CODE/.
        answer(socket, plain(301, "Location: " + request.path + "/\r\n"));
        return;
    case Kind::Page: {
        // Once limits_.devices pages are connected, a new browser gets the full page rather than a
        // page that could not get updates.
        if (deviceCount() >= limits_.devices) {
            answer(socket, fullPage());
            return;
        }
        const ClassPageFile page = content_.page();
        QByteArray headers;
        if (!page.securityPolicy.isEmpty())
            headers += "Content-Security-Policy: " + page.securityPolicy + "\r\n";
        headers += "X-Frame-Options: DENY\r\n";
        answer(socket, response(200, page.contentType, page.bytes, headers));
        return;
    }
    case Kind::Live:
        upgrade(socket, head);
        return;
    case Kind::RunCsv:
    case Kind::RunPng: {
        const std::optional<ClassPageFile> file = content_.runFile(
            route.runId, route.kind == Kind::RunCsv ? ClassPageContent::RunFile::Csv
                                                    : ClassPageContent::RunFile::Png);
        if (!file) {
            answer(socket, plain(404));
            return;
        }
        answer(socket, response(200, file->contentType, file->bytes,
                                file->downloadName.isEmpty() ? QByteArray()
                                                             : attachment(file->downloadName)));
        return;
    }
    }
}

void ClassPageServer::upgrade(QTcpSocket* socket, const HttpHead& head)
{
    const HttpRequest& request = head.request;
    // A request that does not ask for a WebSocket upgrade gets 426, naming the protocol this path
    // needs.
    if (!request.headerHasToken("connection", "upgrade") ||
        request.header("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
        answer(socket, plain(426, "Upgrade: websocket\r\n"));
        return;
    }
    const QByteArray key = request.header("sec-websocket-key");
    // Only HTTP/1.1 with version 13 and exactly one well-formed key is accepted; the key is passed
    // on to WebSocketPeer.
    if (request.minorVersion != 1 || request.header("sec-websocket-version") != "13" ||
        request.headerCount("sec-websocket-key") != 1 || !isWebSocketKey(key)) {
        answer(socket, plain(400));
        return;
    }
    // A page of another site may not open the page's updates in a visitor's browser.
    const QByteArray origin = request.header("origin");
    if (!origin.isEmpty() &&
        origin.compare("http://" + request.header("host"), Qt::CaseInsensitive) != 0) {
        answer(socket, plain(403));
        return;
    }
    if (deviceCount() >= limits_.devices) {
        answer(socket, fullPage());
        return;
    }
    // From here the socket is no longer an HTTP exchange: it has no deadline, readRequest no
    // longer sees it, and the peer takes its signals.
    exchanges_.erase(socket);
    socket->disconnect(this);
    socket->skip(head.length); // the head, peeked so far; what follows are the page's frames
    // A larger read buffer for frames; LowDelay sends small updates without waiting to combine
    // them.
    socket->setReadBufferSize(kPageReadBuffer);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto* peer = new WebSocketPeer(socket, key, kLargestIncomingMessage, this);
    // The page only listens; one that talks is not the page.
    connect(peer, &WebSocketPeer::messageReceived, this, [this, peer] { dropDevice(peer, true); });
    connect(peer, &WebSocketPeer::disconnected, this, [this, peer] { dropDevice(peer, false); });
    // Any pong restarts the silence clock that heartbeat checks.
    connect(peer, &WebSocketPeer::pong, this, [this, peer] {
        for (Device& device : devices_)
            if (device.peer == peer)
                device.lastHeard.restart();
    });
    Device device{peer, {}};
    device.lastHeard.start();
    devices_.push_back(device);
    // The snapshot goes out before any broadcast, so the page starts from the whole state.
    peer->sendText(content_.snapshot());
    emit deviceCountChanged(deviceCount());
}

void ClassPageServer::answer(QTcpSocket* socket, QByteArray bytes)
{
    // The response deadline replaces the head deadline. Unread input is discarded, and readRequest
    // skips any that comes later.
    Exchange& exchange = exchanges_[socket];
    exchange.answering = true;
    exchange.answer = std::move(bytes);
    exchange.written = 0;
    exchange.deadline = Clock::now() + limits_.responseTimeout;
    socket->skip(socket->bytesAvailable());
    writeMore(socket);
}

void ClassPageServer::writeMore(QTcpSocket* socket)
{
    const auto found = exchanges_.find(socket);
    if (found == exchanges_.end() || !found->second.answering)
        return;
    Exchange& exchange = found->second;
    // Writes at most kWriteChunk at a time, and only while less than that is queued. bytesWritten
    // calls this again for the rest, so a slow reader holds about one chunk in the socket. A
    // failed write aborts the connection.
    while (exchange.written < exchange.answer.size() && socket->bytesToWrite() < kWriteChunk) {
        const qint64 n = socket->write(exchange.answer.constData() + exchange.written,
                                       std::min(kWriteChunk, exchange.answer.size() - exchange.written));
        if (n <= 0) {
            socket->abort();
            return;
        }
        exchange.written += n;
    }
    // The disconnected signal that follows the close calls forget.
    if (exchange.written == exchange.answer.size() && socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost(); // once what is queued has gone
}

void ClassPageServer::forget(QTcpSocket* socket)
{
    // Only a socket still in exchanges_ is deleted here; an upgraded or swept socket was removed
    // already.
    if (exchanges_.erase(socket) > 0) {
        socket->disconnect(this);
        socket->deleteLater();
    }
}

void ClassPageServer::dropDevice(WebSocketPeer* peer, bool dropped)
{
    // An unknown peer is ignored, so a second signal for the same peer does nothing.
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [peer](const Device& d) { return d.peer == peer; });
    if (found == devices_.end())
        return;
    devices_.erase(found);
    peer->disconnect(this);
    peer->abort();
    peer->deleteLater();
    // dropped marks pages the server cut off because they talked, fell behind or went silent, not
    // pages that closed on their own.
    if (dropped)
        emit deviceDropped();
    emit deviceCountChanged(deviceCount());
}

void ClassPageServer::broadcast(const QByteArray& message)
{
    // Every broadcast counts for heartbeat's empty update, even with no page connected.
    lastBroadcast_.start();
    if (devices_.empty())
        return;
    std::vector<WebSocketPeer*> behind;
    for (const Device& device : devices_) {
        // A page with more than limits_.queuedBytes unsent gets nothing more. It is dropped after
        // the loop, because dropDevice erases from devices_.
        if (device.peer->bytesToWrite() > limits_.queuedBytes)
            behind.push_back(device.peer);
        else
            device.peer->sendText(message);
    }
    for (WebSocketPeer* peer : behind)
        dropDevice(peer, true);
}

void ClassPageServer::sweep()
{
    const auto now = Clock::now();
    std::vector<QTcpSocket*> late;
    // Late sockets are gathered first, since erasing from exchanges_ while looping over it would
    // break the loop.
    for (const auto& [socket, exchange] : exchanges_)
        if (exchange.deadline <= now)
            late.push_back(socket);
    for (QTcpSocket* socket : late) {
        exchanges_.erase(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void ClassPageServer::heartbeat()
{
    std::vector<WebSocketPeer*> quiet;
    for (Device& device : devices_) {
        // A page not heard from for longer than limits_.silentPage is dropped; the rest are
        // pinged.
        if (device.lastHeard.elapsed() > limits_.silentPage.count()) {
            quiet.push_back(device.peer);
        } else {
            device.peer->ping();
        }
    }
    // Silent pages are dropped after the loop, since dropDevice erases from devices_. The check
    // below allows 100 ms of slack under one heartbeat, so timer jitter does not add an empty
    // update.
    for (WebSocketPeer* peer : quiet)
        dropDevice(peer, true);
    // The page counts on hearing something: when nothing else went out, an empty update.
    if (!lastBroadcast_.isValid() || lastBroadcast_.elapsed() >= limits_.heartbeat.count() - 100)
        broadcast("{}");
}

} // namespace pelmora
