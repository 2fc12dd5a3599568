#include "platform/japanese_fonts.h"

#include <QDir>
#include <QFontDatabase>

// Qt's resource initialisers live outside every namespace.
static void initPageFonts()
{
    Q_INIT_RESOURCE(pelmora_page_fonts);
}

namespace pelmora {

QStringList japanesePageFamilies()
{
    // Registered on first use, once: the font database keeps its own copy of the data.
    static const QStringList own = [] {
        initPageFonts();
        QStringList families;
        const QDir fonts(QStringLiteral(":/pelmora/fonts"));
        for (const QString& name : fonts.entryList(QDir::Files)) {
            const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
            for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
                if (!families.contains(family))
                    families << family;
            }
        }
        return families;
    }();
    return own + japaneseInterfaceFamilies();
}

} // namespace pelmora
