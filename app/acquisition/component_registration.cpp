/*
 * Makes sure a decoder object can be created by its identifier before the program relies on it.
 * One creation is tried first. When it fails, each candidate that is an absolute path to an
 * existing file is registered and creation is tried again, stopping at the first one that works.
 * Every failed step is logged with the system's text and adds a Japanese line to the description
 * the user sees; that description is cleared on success.
 */
#include "acquisition/component_registration.h"

#include "com/client.h"
#include "platform/component_host.h"
#include "quorvel/component.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace pelmora {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ComponentRegistration", text);
}

QString statusText(const com::Status& status)
{
    return QString::fromStdString(com::hexStatus(status.hr));
}

// The code and the system's own text, for the log.
void logFailure(const QString& what, const com::Status& status)
{
    qWarning().noquote() << what << statusText(status)
                         << QString::fromStdString(status.description);
}

com::Status tryCreate()
{
    IDispatch* object = nullptr;
    com::Status status = com::createObject(quorvel::kProgId, &object);
    // Only whether creation works matters here, so the object is released at once.
    if (object != nullptr)
        object->Release();
    return status;
}

} // namespace

ComponentCheck ensureComponentRegistered(const QStringList& libraries)
{
    ComponentCheck check;
    // The component is already registered, so nothing is registered and registeredNow stays false.
    const com::Status first = tryCreate();
    if (first.ok()) {
        check.ok = true;
        return check;
    }
    // The teacher reads Japanese; the object model's own wording goes to the log, for
    // whoever sets the machine up.
    const QString progId = QLatin1String(quorvel::kProgId);
    logFailure(progId + QStringLiteral(": creation failed,"), first);
    check.description = tr("「%1」を作れません(エラー %2)。").arg(progId, statusText(first));

    // Stays false when no candidate is an existing absolute file; only then is the line listing
    // the searched places added.
    bool found = false;
    for (const QString& library : libraries) {
        const QFileInfo info(library);
        if (!info.isAbsolute() || !info.isFile())
            continue;
        found = true;
        const QString file = info.fileName();
        const QString folder = QDir::toNativeSeparators(info.absolutePath());
        const com::Status reg = registerComponentLibrary(
            info.absoluteFilePath().toStdString(), quorvel::kProgId,
            [](const std::string& line) { qWarning().noquote() << QString::fromStdString(line); });
        if (!reg.ok()) {
            logFailure(QStringLiteral("registration failed,"), reg);
            check.description +=
                QLatin1Char('\n') +
                tr("部品のファイル「%1」(フォルダー「%2」)を登録できません(エラー %3)。")
                    .arg(file, folder, statusText(reg));
            // A library that fails to register does not end the search; the next candidate is
            // tried.
            continue;
        }
        const com::Status again = tryCreate();
        if (again.ok()) {
            check.ok = true;
            check.registeredNow = true;
            check.library = info.absoluteFilePath();
            // Once one candidate works, the lines about earlier candidates' failures no longer
            // apply and are dropped.
            check.description.clear();
            return check;
        }
        logFailure(progId + QStringLiteral(": creation after the registration failed,"), again);
        check.description +=
            QLatin1Char('\n') + tr("部品のファイル「%1」(フォルダー「%2」)を登録しましたが、「%"
                                   "3」を作れません(エラー %4)。")
                                    .arg(file, folder, progId, statusText(again));
    }
    if (!found)
        check.description +=
            QLatin1Char('\n') +
            tr("部品のファイルが見つかりません。探した場所: %1")
                .arg(QDir::toNativeSeparators(libraries.join(QStringLiteral("、"))));
    return check;
}

QStringList componentLibraryCandidates(const QString& applicationDir)
{
    QStringList candidates;
    const QDir dir(applicationDir);
#ifdef PELMORA_COMPONENT_FROM_BINDIR
    // This path is relative to the program's folder, so it is resolved against applicationDir and
    // cleaned of . and .. parts; the build-tree path is used as defined.
    candidates << QDir::cleanPath(
        dir.absoluteFilePath(QStringLiteral(PELMORA_COMPONENT_FROM_BINDIR)));
#endif
#ifdef PELMORA_COMPONENT_IN_BUILD_TREE
    candidates << QStringLiteral(PELMORA_COMPONENT_IN_BUILD_TREE);
#endif
    return candidates;
}

} // namespace pelmora
