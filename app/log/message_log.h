// Sends the program's diagnostic messages (qDebug, qInfo, qWarning, qCritical) to the log file
// as well as where they went before (standard error, or the debugger on Windows). Each line has
// the time, the kind and the text. Home folder paths are written as "~", so that the user's
// name stays out of a file that is sent to others.
#pragma once

#include <QString>

namespace pelmora {

// Installs the message handler for the whole program, logging into `directory`/pelmora.log.
// Returns the log file's path, empty when there is no place for it (the messages then go
// where they went before, alone).
QString installMessageLog(const QString& directory);

// One line of the log as installMessageLog writes it, for `text` of that kind.
QString logLine(QtMsgType type, const QString& text, const QString& homePath);

} // namespace pelmora
