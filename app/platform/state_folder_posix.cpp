#include "platform/state_folder.h"

#include <QDir>

namespace pelmora {

QString stateFolder()
{
    // A relative XDG path is to be ignored, as the base directory rules say.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/state");
    }
    return QDir::cleanPath(base + QStringLiteral("/pelmora"));
}

} // namespace pelmora
