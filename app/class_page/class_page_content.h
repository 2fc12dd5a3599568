// What the class page's server hands out, apart from its own refusals: the page, the first
// message a newly connected page gets, and the files of kept runs. The server only carries
// them; whoever implements this decides what they hold.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelmora {

struct ClassPageFile
{
    QByteArray contentType;
    QByteArray bytes;
    // The name a browser saves it under; empty: shown, not saved.
    QString downloadName;
    // The page's Content-Security-Policy; empty for a file.
    QByteArray securityPolicy;
};

class ClassPageContent
{
public:
    virtual ~ClassPageContent() = default;

    virtual ClassPageFile page() = 0;
    // Everything the page shows now, as one message: a page that connects starts from it and
    // then follows the updates.
    virtual QByteArray snapshot() = 0;
    enum class RunFile { Csv, Png };
    // Nothing when there is no such run.
    virtual std::optional<ClassPageFile> runFile(qint64 runId, RunFile kind) = 0;
};

} // namespace pelmora
