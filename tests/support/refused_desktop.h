// The failure box's reason when the tests' desktop is /sys, a folder that takes no new file even
// from an administrator (as a desktop under Controlled Folder Access refuses Pelmora): access
// refused, or, where /sys is mounted read-only (as in many containers), a read-only place.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace pelmora::test {

inline const QRegularExpression
    kRefusedOrReadOnly(QStringLiteral("書き込みが拒否されました|このフォルダーは読み取り専用です"));

} // namespace pelmora::test
