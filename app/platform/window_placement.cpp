#include "platform/window_placement.h"

#include "platform/japanese_fonts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pelmora {

namespace {

// The name of the scroll area a window's contents move into when it does not fit.
constexpr char kFitArea[] = "pelmoraFitArea";

// What the window system adds around the window (caption, borders); empty before the window
// is first shown.
QSize frameExtra(const QWidget& window)
{
    return window.frameGeometry().size() - window.geometry().size();
}

void moveContentsIntoScrollArea(QWidget& window)
{
    QLayout* contents = window.layout();
    auto* inner = new QWidget;
    // Takes the layout and its widgets over from the window; their names stay as they were.
    inner->setLayout(contents);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(kFitArea));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    // The window's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

void fitIntoArea(QWidget& window, const QRect& area)
{
    const bool wrapped = window.findChild<QWidget*>(QLatin1String(kFitArea)) != nullptr;
    // Polishing can still change the size the layout asks for.
    window.ensurePolished();
    if (window.layout() != nullptr && !wrapped)
        window.adjustSize();
    const QSize extra = frameExtra(window);
    // Before the window is first shown its frame is not known: the window is centred as if it
    // had none, so it keeps a caption's and a border's room on every side.
    const QSize room = extra.isEmpty() ? area.size() - 2 * QSize(16, 39) : area.size() - extra;
    const QSize size = window.size();
    if ((size.width() > room.width() || size.height() > room.height()) &&
        window.layout() != nullptr && !wrapped) {
        const QSize wanted = window.layout()->totalSizeHint();
        moveContentsIntoScrollArea(window);
        // Room for the scroll bar across the side that scrolls.
        const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize fitted = QSize(wanted.width() + (wanted.height() > room.height() ? bar : 0),
                                   wanted.height() + (wanted.width() > room.width() ? bar : 0))
                                 .boundedTo(room);
        window.setMaximumSize(room.expandedTo(QSize(1, 1)));
        window.resize(fitted);
    } else if (wrapped) {
        window.setMaximumSize(room.expandedTo(QSize(1, 1)));
        window.resize(size.boundedTo(room));
    }
    QRect frame(QPoint(), window.size() + extra);
    frame.moveCenter(area.center());
    // The title bar stays on the screen: a window taller or wider than the area hangs from its
    // top-left corner.
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    window.move(frame.topLeft());
}

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    fitIntoArea(window, screen->availableGeometry());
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
