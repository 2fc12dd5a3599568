// A WebSocket client of the tests' own, over QTcpSocket and the wire format of web/, for the tests
// that follow the class page where Qt's QWebSocket is not built (Windows). It speaks as a browser
// does: a GET upgrade with a fresh key, the server's accept value checked, masked frames; the
// server's pings are answered (unless told not to) and its close is echoed.
#pragma once

#include "web/web_socket_frames.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QUrl>

namespace pelmora::test {

class WebSocketClient : public QObject
{
    Q_OBJECT

public:
    explicit WebSocketClient(QObject* parent = nullptr);
    ~WebSocketClient() override;

    // Connects to ws://host:port/path; `extraHeaders` (whole lines with their CR LF) go with the
    // upgrade request.
    void open(const QUrl& url, const QByteArray& extraHeaders = {});
    void sendText(const QByteArray& utf8);
    void ping(const QByteArray& payload = {});
    // A close frame with `code`; the connection ends when the server has echoed it. Before the
    // upgrade was answered, the connection is dropped instead.
    void close(quint16 code = webSocketClose::kNormal);
    void abort();
    // Off: the server's pings go unanswered, as from a device that went to sleep.
    void setAnswersPings(bool answers) { answersPings_ = answers; }

    bool isConnected() const { return open_ && socket_.state() == QAbstractSocket::ConnectedState; }
    // The status of the server's answer to the upgrade (0 until it came).
    int handshakeStatus() const { return status_; }
    // The code of the server's close frame; 0 when it sent none.
    quint16 closeCode() const { return closeCode_; }
    QTcpSocket& socket() { return socket_; }

signals:
    // The server took the upgrade with the right accept value.
    void connected();
    void textMessageReceived(const QString& message);
    void pong(const QByteArray& payload);
    // Once, however the connection ended (a refused upgrade included).
    void disconnected();

private:
    void readHandshake();
    void readFrames();
    void write(WebSocketOpcode opcode, const QByteArray& payload);
    void ended();

    QTcpSocket socket_;
    QByteArray key_;
    QByteArray request_;
    QByteArray head_;
    WebSocketFrameReader reader_;
    int status_ = 0;
    quint16 closeCode_ = 0;
    bool open_ = false;
    bool closing_ = false;
    bool ended_ = false;
    bool answersPings_ = true;
};

} // namespace pelmora::test
