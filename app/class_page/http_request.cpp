/*
 * Parses an HTTP/1.x request head, with no body, from the bytes received so far and reports it
 * Complete, Incomplete, Bad, UriTooLong or HeadersTooLarge. parseHttpHead checks line ends first,
 * then the request line, then the size, then each header line, lowering header names so the
 * HttpRequest lookups can compare them exactly. A caller can call it again on a growing buffer
 * until the status is no longer Incomplete; on Complete, length says where the head ends.
 */
#include "class_page/http_request.h"

#include <QList>

namespace pelmora {
namespace {

using Status = HttpHead::Status;

bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Visible ASCII: what a request target is made of.
bool isVisible(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// A header's value: visible characters, blanks and tabs, and bytes above ASCII.
bool isFieldValue(QByteArrayView text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t')
            return false;
        if (u == 0x7f)
            return false;
    }
    return true;
}

// Strips only spaces and tabs, at both ends.
QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

HttpHead failed(Status status)
{
    HttpHead head;
    head.status = status;
    return head;
}

// METHOD SP TARGET SP HTTP/1.x, nothing more.
bool parseRequestLine(QByteArrayView line, HttpRequest& request)
{
    const qsizetype first = line.indexOf(' ');
    // first <= 0 refuses a line with no space or an empty method.
    if (first <= 0)
        return false;
    const qsizetype second = line.indexOf(' ', first + 1);
    // Exactly two spaces: "GET /a b HTTP/1.1" has a third and is refused.
    if (second < 0 || line.indexOf(' ', second + 1) >= 0)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, second - first - 1);
    const QByteArrayView version = line.sliced(second + 1);
    if (method.size() > 16 || !isToken(method))
        return false;
    // Only targets beginning with '/' are taken; "*" and full URLs are refused.
    if (target.isEmpty() || target.front() != '/' || !isVisible(target))
        return false;
    if (version == "HTTP/1.1")
        request.minorVersion = 1;
    else if (version == "HTTP/1.0")
        request.minorVersion = 0;
    else
        return false;
    request.method = method.toByteArray();
    request.target = target.toByteArray();
    const qsizetype query = target.indexOf('?');
    // The query is cut off the path: "/K7QP3M/?x=1" gives path "/K7QP3M/".
    request.path = (query < 0 ? target : target.first(query)).toByteArray();
    return true;
}

} // namespace

// Returns the first header of that name, "" when there is none; names are stored lowercase, so
// `name` must be lowercase to match.
QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

int HttpRequest::headerCount(QByteArrayView name) const
{
    int count = 0;
    for (const auto& header : headers)
        count += header.first == name ? 1 : 0;
    return count;
}

// Looks through every header of that name as a comma list: "keep-alive, Upgrade" holds "upgrade",
// matched case-insensitively.
bool HttpRequest::headerHasToken(QByteArrayView name, QByteArrayView token) const
{
    for (const auto& [key, value] : headers) {
        if (key != name)
            continue;
        for (const QByteArray& part : value.split(','))
            if (trimmedBlanks(part).compare(token, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

HttpHead parseHttpHead(QByteArrayView bytes, const HttpLimits& limits)
{
    // A lone line feed or carriage return anywhere in the head is refused, not taken as a line
    // end: two readers must never split one head two ways.
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    // Only bytes up to and including the blank line are checked, so bytes after the head cannot
    // fail it.
    const QByteArrayView seen = end < 0 ? bytes : bytes.first(end + 4);
    // A '\r' as the very last byte seen passes, since its '\n' may be still to come.
    for (qsizetype i = 0; i < seen.size(); ++i)
        if ((seen[i] == '\n' && (i == 0 || seen[i - 1] != '\r')) ||
            (seen[i] == '\r' && i + 1 < seen.size() && seen[i + 1] != '\n'))
            return failed(Status::Bad);

    const qsizetype lineEnd = bytes.indexOf("\r\n");
    if (lineEnd < 0)
        return failed(bytes.size() > limits.requestLine ? Status::UriTooLong : Status::Incomplete);
    if (lineEnd > limits.requestLine)
        return failed(Status::UriTooLong);

    HttpHead head;
    if (!parseRequestLine(bytes.first(lineEnd), head.request))
        return failed(Status::Bad);

    // Checked after the request line, so a malformed request line is reported as Bad first; seen
    // includes the blank line once it has arrived.
    if (seen.size() > limits.head)
        return failed(Status::HeadersTooLarge);
    if (end < 0)
        return failed(Status::Incomplete);

    qsizetype at = lineEnd + 2;
    // The last header's "\r\n" sits at end, so at reaches end + 2 and stops before the blank line;
    // each search finds a line end, since the one at end exists.
    while (at < end + 2) {
        const qsizetype next = bytes.indexOf("\r\n", at);
        const QByteArrayView line = bytes.sliced(at, next - at);
        at = next + 2;
        // Folded lines are obsolete and a way to smuggle headers past one of two readers.
        if (line.isEmpty() || line.front() == ' ' || line.front() == '\t')
            return failed(Status::Bad);
        const qsizetype colon = line.indexOf(':');
        // The name must be a non-empty token, so "Host :" with a blank before the colon is
        // refused.
        if (colon <= 0 || !isToken(line.first(colon)))
            return failed(Status::Bad);
        const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
        if (!isFieldValue(value))
            return failed(Status::Bad);
        // Counted before adding: with headerCount 3, the fourth header fails.
        if (static_cast<int>(head.request.headers.size()) >= limits.headerCount)
            return failed(Status::HeadersTooLarge);
        head.request.headers.emplace_back(line.first(colon).toByteArray().toLower(),
                                          value.toByteArray());
    }

    // HTTP/1.1 names its host exactly once.
    const int hosts = head.request.headerCount("host");
    // HTTP/1.0 may leave Host out, but no request may send it twice.
    if (hosts > 1 || (head.request.minorVersion == 1 && hosts == 0))
        return failed(Status::Bad);

    head.status = Status::Complete;
    // Counts the blank line: with end at 96 the head is 100 bytes.
    head.length = end + 4;
    return head;
}

} // namespace pelmora
