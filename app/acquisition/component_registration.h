// The program reaches its decoder only through the registered identifier. On a machine where
// nobody has registered it yet, the program registers the library installed beside it.
#pragma once

#include <QString>
#include <QStringList>

namespace pelmora {

struct ComponentCheck
{
    bool ok = false;
    bool registeredNow = false; // the program registered it during this check
    QString library;            // the library it registered
    QString description;        // why it cannot be used, when !ok
};

// Creates one decoder object by its identifier; when that fails, registers the first of
// `libraries` that exists (absolute paths only) and tries again.
ComponentCheck ensureComponentRegistered(const QStringList& libraries);

// Where the component library lies relative to the program: installed beside it, or in the
// build tree it was built in.
QStringList componentLibraryCandidates(const QString& applicationDir);

} // namespace pelmora
