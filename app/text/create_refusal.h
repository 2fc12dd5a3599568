// Why a folder refused to create a file, from the system's own error code: a refused access
// (rights, or on Windows Controlled Folder Access guarding the desktop), a read-only place, a
// full disk, or something else. Whether a folder looks writable says nothing here: a guarded
// desktop looks writable and still refuses, and an administrator passes every rights check.
#pragma once

#include <QString>
#include <QtGlobal>

namespace pelmora {

struct CreateRefusal
{
    enum class Kind { AccessDenied, ReadOnly, Full, Other };
    Kind kind = Kind::Other;
    qint64 code = 0;     // errno, or the Win32 error code
    QString systemText;  // the system's wording of the code

    // What failed and its likely causes on this platform, for the user.
    QString explanation() const;
};

// The kind of a system error code of this platform.
CreateRefusal::Kind refusalKind(qint64 code);

// Creates `path` once more, exclusively and as the system does, to learn why the folder
// refuses it; a file that this time could be created is removed again (kind Other, code 0).
CreateRefusal whyCreateRefused(const QString& path);

} // namespace pelmora
