/*
 * Appends lines to a single file, opening it on the first write. Before a line would push the file
 * past maxBytes_, it moves the file aside as previousPath() and starts a new one.
 */
#include "log/log_file.h"

#include <QDir>
#include <QFileInfo>

namespace pelmora {

LogFile::LogFile(QString path, qint64 maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

bool LogFile::append(const QString& line)
{
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    if (!file_.isOpen() && !openForAppend())
        return false;
    // An empty file takes any line, however long, so one oversized line is still written. The file
    // can exceed the limit by that line.
    if (file_.size() > 0 && file_.size() + bytes.size() > maxBytes_) {
        rotate();
        if (!openForAppend())
            return false;
    }
    if (file_.write(bytes) != bytes.size())
        return false;
    // Kept on disk at once: the line that matters is often the last before a crash.
    return file_.flush();
}

bool LogFile::openForAppend()
{
    // The directory is created on every open, in case it does not exist yet.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    file_.setFileName(path_);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

void LogFile::rotate()
{
    file_.close();
    QFile::remove(previousPath());
    // When the rename fails, the current file is removed so that the new file still starts empty.
    if (!QFile::rename(path_, previousPath()))
        QFile::remove(path_);
}

} // namespace pelmora
