// The class page's server: plain HTTP/1.1 GET over TCP, read by a strict parser of its own
// (http_request.h) within fixed sizes and times, and the page's WebSocket, whose upgrade is
// checked here and answered by a WebSocketPeer (web/) on the same connection. Qt Core and
// Network only, the same on every platform. It listens on one address only, the one of the
// network the teacher chose.
//
// Safe on a school network:
// - every path begins with the access code; any other gets a plain 404 (class_page_routes.h);
// - GET only: nothing a browser sends changes anything, and a page that sends anything over
//   its WebSocket is dropped;
// - at most Limits::devices pages connected (the next gets a short 「満員です」 page) and at most
//   Limits::requests requests in progress (further connections are closed at once);
// - a request's head is limited in size and must arrive within Limits::requestTimeout; an
//   answer must be taken within Limits::responseTimeout;
// - a page that does not keep up, whose queue grows past Limits::queuedBytes, is dropped: the
//   program never waits for one;
// - close() ends every connection at once.
// Everything runs on the thread that made the server; nothing here blocks.
#pragma once

#include "class_page/class_page_content.h"
#include "class_page/http_request.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace pelmora {

class WebSocketPeer;

class ClassPageServer : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int devices = 60;  // pages connected at once
        int requests = 60; // HTTP connections at once, still asking or being answered
        HttpLimits http;
        std::chrono::milliseconds requestTimeout{10000};  // from connecting to a whole head
        std::chrono::milliseconds responseTimeout{60000}; // to take the whole answer
        qint64 queuedBytes = 1024 * 1024;                 // a page's updates not yet sent
        // A connected page hears from the server this often, even when nothing changes, and is
        // dropped when it has not answered for silentPage.
        std::chrono::milliseconds heartbeat{10000};
        std::chrono::milliseconds silentPage{35000};
    };

    // The content must outlive the server.
    explicit ClassPageServer(ClassPageContent& content, QObject* parent = nullptr);
    ~ClassPageServer() override;

    void setLimits(const Limits& limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }

    // Listens on `address` at `port`, or at the next free one of `tries` ports from it; what
    // was open before is closed first. The port listened on, 0 when none was free.
    quint16 listen(const QHostAddress& address, quint16 port, int tries = 1);
    // Stops listening and ends every connection at once.
    void close();
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;

    void setAccessCode(const QString& code) { code_ = code; }
    const QString& accessCode() const { return code_; }

    // Pages connected now.
    int deviceCount() const { return static_cast<int>(devices_.size()); }
    // Connections taken for requests (tests watch it fall back).
    int requestCount() const { return static_cast<int>(exchanges_.size()); }
    // Sends one update to every connected page; a page that has fallen too far behind is
    // dropped instead.
    void broadcast(const QByteArray& message);

signals:
    void deviceCountChanged(int count);
    // A page dropped because it did not keep up or went quiet.
    void deviceDropped();

private:
    struct Exchange
    {
        std::chrono::steady_clock::time_point deadline;
        bool answering = false;
        QByteArray answer;
        qsizetype written = 0;
    };
    struct Device
    {
        WebSocketPeer* peer = nullptr;
        QElapsedTimer lastHeard;
    };

    void takeConnections();
    void readRequest(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, const HttpHead& head);
    void upgrade(QTcpSocket* socket, const HttpHead& head);
    void answer(QTcpSocket* socket, QByteArray response);
    void writeMore(QTcpSocket* socket);
    void forget(QTcpSocket* socket);
    void dropDevice(WebSocketPeer* peer, bool dropped);
    void sweep();
    void heartbeat();

    ClassPageContent& content_;
    Limits limits_;
    QString code_;
    std::unique_ptr<QTcpServer> tcp_;
    std::unordered_map<QTcpSocket*, Exchange> exchanges_;
    std::vector<Device> devices_;
    QTimer sweep_;
    QTimer heartbeat_;
    QElapsedTimer lastBroadcast_;
};

} // namespace pelmora
