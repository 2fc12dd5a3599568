// The program's messages while a test runs, in place of the log.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CapturedMessages
{
public:
    CapturedMessages() { previous_ = qInstallMessageHandler(&CapturedMessages::handle); }
    ~CapturedMessages()
    {
        qInstallMessageHandler(previous_);
        // The list is static and shared, so it is emptied here to keep the next test from seeing
        // these lines.
        lines().clear();
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    static QStringList& lines()
    {
        // A static list is needed because handle is a plain function pointer with no object to
        // write to.
        static QStringList captured;
        return captured;
    }
    QStringList containing(const QString& part) const { return lines().filter(part); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous_ = nullptr;
};
