#include "serial/port_arrivals.h"

#include "serial/port_resolver.h"

#include <QDebug>
#include <QDir>
#include <QFileSystemWatcher>

namespace pelmora {
namespace {

// A USB adapter's node appears in /dev; a port link (a virtual meter, a fixed name for an
// adapter) in the port directory. The kernel's inotify tells of both at once; after a resume,
// adapters that were powered down come back the same way.
class DirectoryArrivals : public PortArrivals
{
public:
    DirectoryArrivals()
    {
        QStringList folders{QStringLiteral("/dev")};
        const QString ports = QString::fromStdString(portDirectory());
        if (QDir(ports).exists())
            folders << ports;
        const QStringList failed = watcher_.addPaths(folders);
        if (!failed.isEmpty())
            qInfo().noquote() << "cannot watch" << failed.join(QStringLiteral(", "))
                              << "for ports coming back";
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
                &PortArrivals::arrived);
    }

private:
    QFileSystemWatcher watcher_;
};

} // namespace

std::unique_ptr<PortArrivals> watchPortArrivals()
{
    return std::make_unique<DirectoryArrivals>();
}

} // namespace pelmora
