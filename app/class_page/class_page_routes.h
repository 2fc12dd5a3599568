// What a request of the class page asks for. Every path begins with the access code; a path
// without it, or with another, is not there at all (404), whatever the method. Under the code:
//   /CODE/                 the page
//   /CODE/live             the WebSocket of the page's updates
//   /CODE/runs/ID.csv      a kept run's result file, as the program saves it
//   /CODE/runs/ID.png      its results picture
// Only GET reads them; no path names a file on the computer, and nothing a browser sends
// changes anything in the program.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmora {

struct ClassPageRoute
{
    enum class Kind {
        NotFound,
        MethodNotAllowed, // a path of the page asked for with another method than GET
        AddSlash,         // /CODE: sent on to /CODE/
        Page,
        Live,
        RunCsv,
        RunPng,
    };
    Kind kind = Kind::NotFound;
    qint64 runId = 0; // RunCsv, RunPng
};

ClassPageRoute routeClassPage(const QByteArray& method, const QByteArray& path,
                              const QString& accessCode);

} // namespace pelmora
