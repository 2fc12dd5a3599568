// Sends the program's diagnostic messages (qDebug, qInfo, qWarning, qCritical) to the log file
// as well as where they went before (standard error, or the debugger on Windows). Each line has
// the time, the kind and the text. Home folder paths are written as "~", so that the user's
// name stays out of a file that is sent to others.
#pragma once

#include <QString>

namespace pelmora {

// Installs the message handler for the whole program, logging into `directory`/pelmora.log
// (after the messages held so far, if any). Returns the log file's path, empty when there is no
// place for it (the messages then go where they went before, alone).
QString installMessageLog(const QString& directory);

// Installs the message handler with no file yet: the messages go where they went before and
// are kept in memory (the latest kHeldMessages) until installMessageLog writes them first. A
// second start of the program logs this way until it knows it is the only copy, so that two
// copies never write one file.
void holdMessageLog();
inline constexpr int kHeldMessages = 1000;

// One line of the log as installMessageLog writes it, for `text` of that kind.
QString logLine(QtMsgType type, const QString& text, const QString& homePath);

} // namespace pelmora
