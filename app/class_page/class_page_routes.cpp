/*
 * Turns a request's method and path into a ClassPageRoute. The path must start with a slash and
 * the access code, and the rest picks the page, its socket or a kept run's file. An unmatched path
 * gives NotFound before the method is looked at.
 */
#include "class_page/class_page_routes.h"

#include "class_page/access_code.h"

#include <optional>

namespace pelmora {
namespace {

using Kind = ClassPageRoute::Kind;

// A run's id as the library gives it: digits without a leading zero, small enough for 64 bits.
std::optional<qint64> runIdOf(QByteArrayView digits)
{
    // At most 18 digits, so id * 10 + digit stays within qint64. A leading zero, and so the id 0,
    // is refused.
    if (digits.isEmpty() || digits.size() > 18 || digits.front() == '0')
        return std::nullopt;
    qint64 id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id;
}

} // namespace

ClassPageRoute routeClassPage(const QByteArray& method, const QByteArray& path,
                              const QString& accessCode)
{
    const qsizetype codeLength = accessCode.size();
    if (accessCode.isEmpty() || path.size() < 1 + codeLength || path[0] != '/')
        return {};
    const QByteArrayView code = QByteArrayView(path).sliced(1, codeLength);
    if (!accessCodeMatches(QString::fromLatin1(code), accessCode))
        return {};
    const QByteArrayView rest = QByteArrayView(path).sliced(1 + codeLength);

    ClassPageRoute route;
    if (rest.isEmpty()) {
        route.kind = Kind::AddSlash;
    } else if (rest == "/") {
        route.kind = Kind::Page;
    } else if (rest == "/live") {
        route.kind = Kind::Live;
    } else if (rest.startsWith("/runs/") && (rest.endsWith(".csv") || rest.endsWith(".png"))) {
        // Example: '/runs/42.csv' yields the 2 characters between the 6 of '/runs/' and the 4 of
        // the extension. '/runs/.csv' yields none, which runIdOf refuses.
        const std::optional<qint64> id = runIdOf(rest.sliced(6, rest.size() - 6 - 4));
        if (!id)
            return {};
        route.kind = rest.endsWith(".csv") ? Kind::RunCsv : Kind::RunPng;
        route.runId = *id;
    } else {
        return {};
    }
    // Only a recognised path gets 405 for another method.
    if (method != "GET")
        return {Kind::MethodNotAllowed, 0};
    return route;
}

} // namespace pelmora
