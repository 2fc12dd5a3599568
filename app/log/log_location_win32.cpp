#include "log/log_location.h"

#include <QDir>
#include <shlobj.h>
#include <windows.h>

namespace pelmora {

QString programStateDirectory()
{
    // The local (not roaming) application data of the signed-in user, which a standard user
    // may write; the shell knows it even when the environment does not.
    PWSTR path = nullptr;
    QString base;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path)))
        base = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    if (base.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir::cleanPath(base + QStringLiteral("/Pelmora")));
}

} // namespace pelmora
