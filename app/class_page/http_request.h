// The head of an HTTP/1.x request, read strictly and within fixed sizes: the class page serves
// only GET requests of a few short paths, so anything longer or looser than a browser sends is
// refused rather than guessed at. The request's body is never read (the server answers and
// closes the connection).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

namespace pelmora {

struct HttpLimits
{
    qsizetype requestLine = 2048; // bytes of the request line, without its CR LF
    qsizetype head = 8192;        // bytes of the request line and the headers with their CR LFs
    int headerCount = 64;
};

struct HttpRequest
{
    QByteArray method;
    QByteArray target; // as sent: the path and any query
    QByteArray path;   // the target without its query
    int minorVersion = 1; // HTTP/1.0 or HTTP/1.1
    // In the order sent; names in lower case, values without surrounding blanks.
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that (lower-case) name; empty when there is none.
    QByteArray header(QByteArrayView name) const;
    int headerCount(QByteArrayView name) const;
    // Whether a comma-separated header of that name lists `token` (compared without case).
    bool headerHasToken(QByteArrayView name, QByteArrayView token) const;
};

struct HttpHead
{
    enum class Status {
        Incomplete,     // the head has not all arrived yet
        Complete,
        Bad,            // 400
        UriTooLong,     // 414
        HeadersTooLarge // 431
    };
    Status status = Status::Incomplete;
    HttpRequest request; // when Complete
    qsizetype length = 0; // when Complete: the bytes of the head, the blank line included
};

// Reads the head at the start of `bytes`: everything received so far, of which bytes after the
// head are left alone.
HttpHead parseHttpHead(QByteArrayView bytes, const HttpLimits& limits = {});

} // namespace pelmora
