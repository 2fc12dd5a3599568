#include "log/log_location.h"

#include <QDir>

namespace pelmora {

QString programStateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts, as for every XDG base directory.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.local/state");
    }
    return QDir::cleanPath(base + QStringLiteral("/pelmora"));
}

} // namespace pelmora
