#include "platform/window_placement.h"

#include "platform/japanese_fonts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace pelmora {

namespace {

// The name of the object that keeps a scaled window's own sizes, fonts and margins.
constexpr char kFitState[] = "pelmoraFitState";

// Below this the texts could no longer be read: a window this much too large for its screen
// hangs from its top-left corner instead.
constexpr double kSmallestFactor = 0.4;

// What the window system adds around the window (caption, borders); empty before the window
// is first shown.
QSize frameExtra(const QWidget& window)
{
    return window.frameGeometry().size() - window.geometry().size();
}

int scaled(int length, double factor)
{
    return length >= QWIDGETSIZE_MAX ? length : std::max(0, qRound(length * factor));
}

QSize scaled(QSize size, double factor)
{
    return {scaled(size.width(), factor), scaled(size.height(), factor)};
}

// Qt's own parts of a widget (viewports, tab bars, scroll bars) are laid out by their owner.
bool isFormWidget(const QWidget& widget)
{
    const QString name = widget.objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The sizes a window was designed with, kept once so that every later factor applies to them
// and not to rounded results of an earlier one.
class FitState : public QObject
{
public:
    explicit FitState(QWidget& window) : QObject(&window)
    {
        setObjectName(QLatin1String(kFitState));
        windowSize_ = window.size();
        fonts_.push_back({&window, window.font()});
        keepLayouts(window);
        keepChildren(window);
    }

    double factor() const { return factor_; }

    void apply(QWidget& window, double factor)
    {
        factor_ = factor;
        for (const Font& font : fonts_) {
            QWidget* widget = font.widget.data();
            if (widget == nullptr)
                continue;
            QFont changed = font.original;
            if (font.original.pointSizeF() > 0)
                changed.setPointSizeF(font.original.pointSizeF() * factor);
            else if (font.original.pixelSize() > 0)
                changed.setPixelSize(std::max(1, qRound(font.original.pixelSize() * factor)));
            widget->setFont(changed);
        }
        for (const Widget& kept : widgets_) {
            QWidget* widget = kept.widget.data();
            if (widget == nullptr)
                continue;
            widget->setMinimumSize(scaled(kept.minimum, factor));
            widget->setMaximumSize(scaled(kept.maximum, factor));
            if (kept.placed) {
                // Scaled by their edges, so that controls that meet still meet.
                const QRect& g = kept.geometry;
                const QPoint topLeft(qRound(g.x() * factor), qRound(g.y() * factor));
                const QPoint end(qRound((g.x() + g.width()) * factor),
                                 qRound((g.y() + g.height()) * factor));
                widget->setGeometry(
                    QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())));
            }
        }
        for (const Spacing& spacing : layouts_) {
            QLayout* layout = spacing.layout.data();
            if (layout == nullptr)
                continue;
            const QMargins& m = spacing.margins;
            layout->setContentsMargins(scaled(m.left(), factor), scaled(m.top(), factor),
                                       scaled(m.right(), factor), scaled(m.bottom(), factor));
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                if (spacing.horizontal >= 0)
                    grid->setHorizontalSpacing(scaled(spacing.horizontal, factor));
                if (spacing.vertical >= 0)
                    grid->setVerticalSpacing(scaled(spacing.vertical, factor));
            } else if (spacing.spacing >= 0) {
                layout->setSpacing(scaled(spacing.spacing, factor));
            }
            layout->invalidate();
        }
        if (QLayout* layout = window.layout()) {
            layout->activate();
            window.adjustSize();
        } else {
            window.resize(scaled(windowSize_, factor));
        }
    }

private:
    // The window's own widgets, not those of a window it owns.
    void keepChildren(const QWidget& parent)
    {
        for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            // Fonts set on a child itself; the others follow the window's.
            if (child->testAttribute(Qt::WA_SetFont))
                fonts_.push_back({child, child->font()});
            if (isFormWidget(*child)) {
                QSize maximum = child->maximumSize();
                // A list or other scroll area asks for the same size whatever its font: held
                // to the size it has now, it shrinks with the rest.
                if (qobject_cast<QAbstractScrollArea*>(child) != nullptr &&
                    parent.layout() != nullptr)
                    maximum = maximum.boundedTo(child->sizeHint().expandedTo(child->minimumSize()));
                widgets_.push_back({child, child->minimumSize(), maximum, child->geometry(),
                                    parent.layout() == nullptr});
            }
            keepLayouts(*child);
            keepChildren(*child);
        }
    }

    void keepLayouts(const QWidget& widget)
    {
        QLayout* top = widget.layout();
        if (top == nullptr)
            return;
        QList<QLayout*> layouts = top->findChildren<QLayout*>();
        layouts.prepend(top);
        for (QLayout* layout : layouts) {
            Spacing spacing{layout, layout->contentsMargins(), layout->spacing(), -1, -1};
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                spacing.horizontal = grid->horizontalSpacing();
                spacing.vertical = grid->verticalSpacing();
            }
            layouts_.push_back(spacing);
        }
    }

    struct Font
    {
        QPointer<QWidget> widget;
        QFont original;
    };
    struct Widget
    {
        QPointer<QWidget> widget;
        QSize minimum;
        QSize maximum;
        QRect geometry;
        bool placed; // at a position of its own rather than in a layout
    };
    struct Spacing
    {
        QPointer<QLayout> layout;
        QMargins margins;
        int spacing;
        int horizontal;
        int vertical;
    };

    QSize windowSize_;
    double factor_ = 1.0;
    std::vector<Font> fonts_;
    std::vector<Widget> widgets_;
    std::vector<Spacing> layouts_;
};

// The share of `size` that fits into `room` (1 or more when it fits).
double fitFactor(QSize size, QSize room)
{
    if (size.isEmpty())
        return 1.0;
    return std::min(double(room.width()) / size.width(), double(room.height()) / size.height());
}

// Scales the window's contents (sizes, positions, fonts, margins) by one factor until the
// window fits `room`. Style parts such as frames and button padding do not shrink with the
// fonts, so the factor is narrowed a few times on what the window then measures.
void scaleToFit(QWidget& window, QSize room)
{
    auto* state = window.findChild<FitState*>(QLatin1String(kFitState), Qt::FindDirectChildrenOnly);
    if (state == nullptr)
        state = new FitState(window);
    double factor = state->factor();
    for (int pass = 0; pass < 6; ++pass) {
        const double share = fitFactor(window.size(), room);
        if (share >= 1.0 || factor <= kSmallestFactor)
            return;
        // Just below the share, so that rounding cannot leave a pixel over.
        factor = std::max(kSmallestFactor, factor * share * 0.995);
        state->apply(window, factor);
    }
}

} // namespace

void fitIntoArea(QWidget& window, const QRect& area)
{
    // Polishing can still change the size the layout asks for.
    window.ensurePolished();
    if (window.layout() != nullptr)
        window.adjustSize();
    const QSize extra = frameExtra(window);
    // Before the window is first shown its frame is not known: the window is sized as if it
    // had a caption's and a border's room on every side.
    const QSize room = extra.isEmpty() ? area.size() - 2 * QSize(16, 39) : area.size() - extra;
    if (window.width() > room.width() || window.height() > room.height())
        scaleToFit(window, room);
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

void bringToFront(QWidget& window)
{
    if (!window.isVisible())
        return;
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    QWidget* box = QApplication::activeModalWidget();
    if (box != nullptr && box != &window) {
        box->raise();
        box->activateWindow();
    }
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
