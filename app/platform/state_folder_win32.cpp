/*
 * Finds the Windows state folder from LOCALAPPDATA, falls back to Qt's generic data location when
 * that is unset or relative, then appends Pelmora.
 */
#include "platform/state_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace pelmora {

QString stateFolder()
{
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir::cleanPath(base + QStringLiteral("/Pelmora"));
}

} // namespace pelmora
