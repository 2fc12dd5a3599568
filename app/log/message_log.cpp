/*
 * A single process-wide Installed state, guarded by its mutex, decides where each Qt message goes.
 * With a file, messages are appended to it; without one, they are held in memory. holdMessageLog
 * and installMessageLog both install handleMessage and switch between these two modes. Lines are
 * formatted when the message arrives, so held lines keep their original time. Every message is
 * then passed on to the handler that was installed before.
 */
#include "log/message_log.h"

#include "log/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <memory>
#include <utility>

namespace pelmora {
namespace {

struct Installed
{
    QMutex mutex;
    std::unique_ptr<LogFile> file;
    QStringList held; // while there is no file yet
    QString home;
    QtMessageHandler previous = nullptr;
};

Installed& installed()
{
    // A function-local static is built on first use, which C++ makes thread-safe.
    static Installed state;
    return state;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Installed& s = installed();
    {
        // Messages may come from any thread.
        QMutexLocker lock(&s.mutex);
        if (s.file) {
            s.file->append(logLine(type, text, s.home));
        } else {
            // Only the latest kHeldMessages lines are kept: at 1000 held, the oldest is dropped
            // before the new one is added.
            if (s.held.size() >= kHeldMessages)
                s.held.removeFirst();
            s.held.append(logLine(type, text, s.home));
        }
    }
    // The earlier handler runs after the lock is released, so the mutex is not held while it
    // works.
    if (s.previous != nullptr)
        s.previous(type, context, text);
}

const char* kindOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    // Reached only for values outside the listed message types.
    return "message";
}

} // namespace

QString logLine(QtMsgType type, const QString& text, const QString& homePath)
{
    QString body = text;
    // A home of "/" is skipped, since replacing it would turn every slash in the message into "~".
    if (!homePath.isEmpty() && homePath != QStringLiteral("/")) {
        // Both spellings of the home folder, and either case on Windows where paths ignore it.
        const QString forward = QDir::cleanPath(QDir::fromNativeSeparators(homePath));
        QString backward = forward;
        backward.replace(QLatin1Char('/'), QLatin1Char('\\'));
        for (const QString& home : {forward, backward})
            body.replace(home, QStringLiteral("~"), Qt::CaseInsensitive);
    }
    // Continuation lines are indented by four spaces, so only the first line of each entry starts
    // with a time.
    body.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return QStringLiteral("%1 %2 %3")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QLatin1String(kindOf(type)),
             body);
}

QString installMessageLog(const QString& directory)
{
    if (directory.isEmpty())
        return {};
    Installed& s = installed();
    {
        QMutexLocker lock(&s.mutex);
        // This replaces any earlier file. The held lines are written first, with the times they
        // were received.
        s.file = std::make_unique<LogFile>(
            QDir::toNativeSeparators(QDir(directory).filePath(QStringLiteral("pelmora.log"))));
        s.home = QDir::homePath();
        for (const QString& line : std::as_const(s.held))
            s.file->append(line);
        s.held.clear();
    }
    QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    // Skipped when handleMessage was already installed; otherwise it would record itself as the
    // previous handler and call itself without end.
    if (previous != handleMessage)
        s.previous = previous;
    return s.file->path();
}

void holdMessageLog()
{
    Installed& s = installed();
    {
        QMutexLocker lock(&s.mutex);
        // Resetting the pointer closes the file; from now on messages are held until
        // installMessageLog runs.
        s.file.reset();
        s.home = QDir::homePath();
    }
    QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    if (previous != handleMessage)
        s.previous = previous;
}

} // namespace pelmora
