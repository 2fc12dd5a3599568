// The program's log: one text file that a technician can find and send, with the English
// diagnostics (registration details, serial errors) that a windowed program has no console for.
// It never grows without end: past its size it is moved aside as "<name>.1", replacing the one
// before, and a new file is begun.
#pragma once

#include <QFile>
#include <QString>

namespace pelmora {

class LogFile
{
public:
    static constexpr qint64 DefaultMaxBytes = 1024 * 1024;

    explicit LogFile(QString path, qint64 maxBytes = DefaultMaxBytes);

    // Appends one line (a line end is added). false when the file cannot be written; the
    // program goes on without it.
    bool append(const QString& line);

    const QString& path() const { return path_; }
    QString previousPath() const { return path_ + QStringLiteral(".1"); }

private:
    bool openForAppend();
    void rotate();

    QString path_;
    qint64 maxBytes_;
    QFile file_;
};

} // namespace pelmora
