#include "component_registration.h"

#include "com/client.h"
#include "component_frame_decoder.h"
#include "component_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelmora {
namespace {

com::Status tryCreate()
{
    IDispatch* object = nullptr;
    com::Status status = com::createObject(ComponentFrameDecoder::kProgId, &object);
    if (object != nullptr)
        object->Release();
    return status;
}

} // namespace

ComponentCheck ensureComponentRegistered(const QStringList& libraries)
{
    ComponentCheck check;
    const com::Status first = tryCreate();
    if (first.ok()) {
        check.ok = true;
        return check;
    }
    check.description = QStringLiteral("%1: %2").arg(QLatin1String(ComponentFrameDecoder::kProgId),
                                                     QString::fromStdString(first.description));

    bool found = false;
    for (const QString& library : libraries) {
        const QFileInfo info(library);
        if (!info.isAbsolute() || !info.isFile())
            continue;
        found = true;
        const com::Status reg = registerComponentLibrary(info.absoluteFilePath().toStdString(),
                                                         ComponentFrameDecoder::kProgId);
        if (!reg.ok()) {
            check.description += QLatin1Char('\n') + QString::fromStdString(reg.description);
            continue;
        }
        const com::Status again = tryCreate();
        if (again.ok()) {
            check.ok = true;
            check.registeredNow = true;
            check.library = info.absoluteFilePath();
            check.description.clear();
            return check;
        }
        check.description += QLatin1Char('\n') + QString::fromStdString(again.description);
    }
    if (!found)
        check.description +=
            QLatin1Char('\n') + QCoreApplication::translate("ComponentRegistration",
                                                            "No component library was found in: %1")
                                    .arg(libraries.join(QStringLiteral(", ")));
    return check;
}

QStringList componentLibraryCandidates(const QString& applicationDir)
{
    QStringList candidates;
    const QDir dir(applicationDir);
#ifdef PELMORA_COMPONENT_FROM_BINDIR
    candidates << QDir::cleanPath(
        dir.absoluteFilePath(QStringLiteral(PELMORA_COMPONENT_FROM_BINDIR)));
#endif
#ifdef PELMORA_COMPONENT_IN_BUILD_TREE
    candidates << QStringLiteral(PELMORA_COMPONENT_IN_BUILD_TREE);
#endif
    return candidates;
}

} // namespace pelmora
