#include "platform/japanese_fonts.h"

namespace pelmora {

QStringList japaneseInterfaceFamilies()
{
    // Debian's CJK fonts first; the Windows faces where someone has installed them.
    return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic UI"),
            QStringLiteral("Meiryo UI"), QStringLiteral("MS UI Gothic")};
}

} // namespace pelmora
