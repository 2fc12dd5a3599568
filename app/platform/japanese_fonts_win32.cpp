#include "platform/japanese_fonts.h"

namespace pelmora {

QStringList japaneseInterfaceFamilies()
{
    // The interface faces of Japanese Windows, newest first: every Japanese Windows has at
    // least one of them. Noto for Windows without them (Wine finds the system's own).
    return {QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
            QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP")};
}

} // namespace pelmora
