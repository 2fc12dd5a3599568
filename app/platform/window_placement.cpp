#include "platform/window_placement.h"

#include "platform/japanese_fonts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pelmora {

void centreOnScreen(QWidget& window)
{
    // Polishing can still change the size the layout asks for.
    window.ensurePolished();
    window.adjustSize();
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void paintNow(QWidget& window)
{
    const QDeadlineTimer deadline(500);
    while (window.windowHandle() != nullptr && !window.windowHandle()->isExposed() &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    window.repaint();
}

void useJapaneseInterfaceFont()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family : japaneseInterfaceFamilies()) {
        if (families.contains(family)) {
            QFont font = QApplication::font();
            font.setFamilies({family});
            QApplication::setFont(font);
            return;
        }
    }
}

} // namespace pelmora
