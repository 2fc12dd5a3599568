/*
 * Lays out every child by hand from the window's own size in layOut(), which runs on resize, on a
 * theme change and when the run's parts appear or vanish. Labels are positioned through place(),
 * which records a rectangle and a largest pixel size; refit() then sizes their font to the text,
 * both at layout and whenever setLabelText() changes a text. showTexts() copies the handler's
 * texts into boxes and labels only where they differ, so unchanged texts are neither set again nor
 * refitted. Value boxes are only given geometry: they fit their digits themselves.
 */
#include "big_view/big_view_window.h"

#include "big_view/big_value_box.h"
#include "big_view/run_power_graph.h"
#include "ui_big_view_window.h"

#include <QFontMetricsF>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

// Rounds down, also for negative values.
int whole(double value)
{
    return static_cast<int>(std::floor(value));
}

QRect box(double x, double y, double w, double h)
{
    // Width and height stay at least 1 pixel, so a tiny window gives no empty or negative
    // geometry.
    return {whole(x), whole(y), std::max(1, whole(w)), std::max(1, whole(h))};
}

// The largest pixel size up to `largest` at which `text` fits `room` in `font`'s face. Sizes
// scale the text alike: measured at one size, checked at the size found. Every size measured
// is a face the window system loads, and the texts change every second.
int fittingPixels(const QFont& font, const QString& text, const QSize& room, int largest)
{
    constexpr int kMeasuredAt = 100;
    QFont measured = font;
    measured.setPixelSize(kMeasuredAt);
    const QFontMetricsF reference(measured);
    // An empty text is fitted by height alone.
    double share = room.height() / reference.height();
    if (!text.isEmpty())
        share = std::min(share, room.width() / std::max(1.0, reference.horizontalAdvance(text)));
    // The estimate is clamped to 1 to `largest` and only checked downward; for a 300×60 room, a
    // face 120 px high and a text 400 px wide at 100 px, share is min(0.5, 0.75) and the search
    // starts at 50 px.
    for (int size = std::clamp(static_cast<int>(share * kMeasuredAt), 1, std::max(1, largest));
         size > 1; --size) {
        measured.setPixelSize(size);
        const QFontMetricsF metrics(measured);
        if (metrics.height() <= room.height() &&
            (text.isEmpty() || metrics.horizontalAdvance(text) <= room.width()))
            return size;
    }
    return 1;
}

struct Colours
{
    QColor window, caption, base, digits, power, frame, button, buttonText;
};

Colours coloursOf(BigViewTheme theme)
{
    // Both lists follow the field order of Colours: window, caption, base, digits, power, frame,
    // button, button text.
    if (theme == BigViewTheme::Dark)
        return {QColor(0, 0, 0),       QColor(255, 255, 0),   QColor(0, 0, 0),
                QColor(255, 255, 255), QColor(255, 110, 110), QColor(150, 150, 150),
                QColor(48, 48, 48),    QColor(255, 255, 255)};
    // The program's yellow.
    return {QColor(255, 255, 0),   QColor(0, 0, 0),       QColor(255, 255, 255),
            QColor(0, 0, 0),       QColor(192, 0, 0),     QColor(90, 90, 90),
            QColor(240, 240, 240), QColor(0, 0, 0)};
}

QPalette paletteOf(const Colours& c, const QColor& digits)
{
    QPalette palette;
    // All three groups alike, so the window keeps its colours when another window is active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, c.caption);
        palette.setColor(group, QPalette::Base, c.base);
        // BigValueBox paints its digits in Text, its frame in Mid and its background in Base.
        palette.setColor(group, QPalette::Text, digits);
        palette.setColor(group, QPalette::Mid, c.frame);
        palette.setColor(group, QPalette::Button, c.button);
        palette.setColor(group, QPalette::ButtonText, c.buttonText);
    }
    return palette;
}

} // namespace

BigViewWindow::BigViewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::frmBigView>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    for (QPushButton* button : {ui_->cmdTheme, ui_->cmdClose})
        button->setAutoDefault(false);
    // Either key asks to close, as the close button does.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F11}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &BigViewWindow::closeRequested);
    }
    connect(ui_->cmdClose, &QPushButton::clicked, this, &BigViewWindow::closeRequested);
    connect(ui_->cmdTheme, &QPushButton::clicked, this, &BigViewWindow::themeClicked);
    // A palette, empty texts and a layout from the start, before the handler sets its own.
    setTheme(BigViewTheme::Light);
    showTexts({});
    layOut();
}

BigViewWindow::~BigViewWindow() = default;

RunPowerGraph& BigViewWindow::runGraph() const
{
    return *ui_->picRunGraph;
}

void BigViewWindow::setLabelText(QLabel& label, const QString& text)
{
    // Skipped when unchanged, so each refresh does not refit every label.
    if (label.text() == text)
        return;
    label.setText(text);
    refit(label);
}

void BigViewWindow::showTexts(const BigViewTexts& texts)
{
    // Taken before texts_ is overwritten; layOut() reads the new texts_.runGoes.
    const bool runChanged = texts.runGoes != texts_.runGoes;
    texts_ = texts;
    auto setBox = [](QLineEdit& box, const QString& text) {
        if (box.text() != text)
            box.setText(text);
    };
    const std::array<BigValueBox*, 2> values{ui_->txtValue1, ui_->txtValue2};
    const std::array<QLabel*, 2> names{ui_->lblData1, ui_->lblData2};
    const std::array<QLabel*, 2> units{ui_->lblUnit1, ui_->lblUnit2};
    const std::array<QLabel*, 2> notes{ui_->lblSilent1, ui_->lblSilent2};
    for (std::size_t i = 0; i < 2; ++i) {
        const BigMeterTexts& meter = texts.meters[i];
        setLabelText(*names[i], meter.name);
        setBox(*values[i], meter.value);
        setLabelText(*units[i], meter.unit);
        setLabelText(*notes[i], meter.silentNote);
    }
    setBox(*ui_->txtPower, texts.power);
    setBox(*ui_->txtEnergy, texts.joules);
    setBox(*ui_->txtEnergyWh, texts.wattHours);
    setLabelText(*ui_->lblMeaning, texts.meaning);
    setBox(*ui_->txtCount, texts.remaining);
    // The second test also sets the run's parts when their visibility disagrees with runGoes
    // although the flag did not change.
    if (runChanged || ui_->picRunGraph->isHidden() == texts.runGoes) {
        for (QWidget* part : std::initializer_list<QWidget*>{ui_->lblRestMsg, ui_->txtCount,
                                                             ui_->lblSecondMsg, ui_->picRunGraph})
            part->setVisible(texts.runGoes);
        // The energy part takes the full width or half of it, depending on the run.
        layOut();
    }
}

void BigViewWindow::setTheme(BigViewTheme theme)
{
    const Colours colours = coloursOf(theme);
    setPalette(paletteOf(colours, colours.digits));
    // Children inherit the window's palette; the power box gets its own so its digits take the
    // power colour.
    ui_->txtPower->setPalette(paletteOf(colours, colours.power));
    // The button says what it changes to.
    ui_->cmdTheme->setText(theme == BigViewTheme::Dark ? tr("明るくする") : tr("暗くする"));
    // The theme button's new text changes its size hint, which sets its width in the layout.
    layOut();
}

void BigViewWindow::present(QScreen* screen, bool fullScreen)
{
    // Geometry is set before showing, full-screen taking the whole screen and maximised the area
    // left by the system's bars.
    if (screen != nullptr) {
        setScreen(screen);
        setGeometry(fullScreen ? screen->geometry() : screen->availableGeometry());
    }
    if (fullScreen)
        showFullScreen();
    else
        showMaximized();
    raise();
    activateWindow();
}

void BigViewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void BigViewWindow::place(QLabel& label, const QRect& rect, int largest, Qt::Alignment alignment)
{
    label.setAlignment(alignment);
    label.setGeometry(rect);
    // Remembered so that setLabelText() can refit the label later without a new layout.
    places_[&label] = {rect, largest, alignment};
    refit(label);
}

void BigViewWindow::refit(QLabel& label)
{
    const auto found = places_.constFind(&label);
    if (found == places_.constEnd())
        return;
    QFont font = label.font();
    // A text that still fits and was not made smaller for its width keeps its size.
    if (font.pixelSize() == found->largest &&
        QFontMetricsF(font).horizontalAdvance(label.text()) <= found->rect.width())
        return;
    const int size = fittingPixels(font, label.text(), found->rect.size(), found->largest);
    // The font is set only when the size differs.
    if (font.pixelSize() != size) {
        font.setPixelSize(size);
        label.setFont(font);
    }
}

void BigViewWindow::layOut()
{
    const Ui::frmBigView& ui = *ui_;
    const double w = width();
    const double h = height();
    const double small = std::min(w, h);
    // Both scale with the smaller side: at 1920×1080 the margin is round(16.2) + 2 = 18 and the
    // gap round(12.96) = 13.
    const double margin = std::round(small * 0.015) + 2;
    const double gap = std::max(2.0, std::round(small * 0.012));

    // The buttons along the bottom, at the right.
    const double barHeight = std::clamp(std::round(h * 0.045), 16.0, 56.0);
    const double barTop = h - margin - barHeight;
    double right = w - margin;
    // Close goes at the far right and the theme button to its left; each is at most half the inner
    // width less a gap, so the two never overlap.
    for (QPushButton* button : {ui.cmdClose, ui.cmdTheme}) {
        QFont font = button->font();
        font.setPixelSize(std::max(6, whole(barHeight * 0.42)));
        button->setFont(font);
        const double width = std::min<double>(button->sizeHint().width(), (w - 2 * margin) / 2 - gap);
        right -= width;
        button->setGeometry(box(right, barTop, width, barHeight));
        right -= gap;
    }

    // Three rows of readings: caption and silence on the left, digits, unit on the right.
    const double top = margin;
    const double content = barTop - gap - top;
    // The content is four row units plus three gaps; the three reading rows take three, the lower
    // part the rest. At 1920×1080: barTop 1013, content 982, row floor(943 / 4) = 235, and after
    // the rows y = 18 + 3 × 248 = 762, leaving lower = 238.
    const double row = std::floor((content - 3 * gap) * 0.25);
    const double captionWidth = std::floor((w - 2 * margin) * 0.19);
    const double unitWidth = std::floor((w - 2 * margin) * 0.11);
    const double valueLeft = margin + captionWidth + gap;
    // At 1920 wide: caption 357, unit 207, so the value box starts at 388 and is 1294 wide.
    const double valueWidth = w - 2 * margin - captionWidth - unitWidth - 2 * gap;
    struct Row
    {
        QLabel* caption;
        QLineEdit* value;
        QLabel* unit;
        QLabel* note;
    };
    const Row rows[] = {{ui.lblData1, ui.txtValue1, ui.lblUnit1, ui.lblSilent1},
                        {ui.lblData2, ui.txtValue2, ui.lblUnit2, ui.lblSilent2},
                        {ui.lblPower, ui.txtPower, ui.lblPowerUnit, nullptr}};
    double y = top;
    for (const Row& r : rows) {
        // The meters' captions take 62 % of the row, the silence note the rest beneath at up to a
        // fifth of the row; the power row has no note.
        const double captionHeight = r.note != nullptr ? std::floor(row * 0.62) : row;
        place(*r.caption, box(margin, y, captionWidth, captionHeight), whole(row * 0.4),
              Qt::AlignRight | Qt::AlignVCenter);
        if (r.note != nullptr)
            place(*r.note, box(margin, y + captionHeight, captionWidth, row - captionHeight),
                  whole(row * 0.2), Qt::AlignRight | Qt::AlignTop);
        r.value->setGeometry(box(valueLeft, y, valueWidth, row));
        place(*r.unit, box(valueLeft + valueWidth + gap, y, unitWidth, row), whole(row * 0.42),
              Qt::AlignLeft | Qt::AlignVCenter);
        y += row + gap;
    }

    // Below: the day's energy and what it means, and beside it the run while one goes.
    const double lower = barTop - gap - y;
    const bool run = texts_.runGoes;
    // During a run the energy part takes the left half, else the whole width.
    const double energyWidth = run ? std::floor((w - 2 * margin - gap) / 2) : w - 2 * margin;
    {
        const double x = margin;
        const double captionHeight = std::floor(lower * 0.24);
        const double lineHeight = std::floor(lower * 0.46);
        const double line = y + captionHeight;
        // The energy line splits into joules 46 %, unit 10 %, watt-hours 30 % and unit 14 % of the
        // width left after three gaps.
        const double parts = energyWidth - 3 * gap;
        place(*ui.lblEnergy, box(x, y, energyWidth, captionHeight), whole(captionHeight * 0.8),
              Qt::AlignLeft | Qt::AlignVCenter);
        double left = x;
        ui.txtEnergy->setGeometry(box(left, line, parts * 0.46, lineHeight));
        left += parts * 0.46 + gap;
        place(*ui.lblEnergyUnit, box(left, line, parts * 0.1, lineHeight), whole(lineHeight * 0.5),
              Qt::AlignLeft | Qt::AlignVCenter);
        left += parts * 0.1 + gap;
        const double smaller = std::floor(lineHeight * 0.72);
        // The watt-hour box is 72 % as high and shares the joule box's bottom edge.
        ui.txtEnergyWh->setGeometry(box(left, line + lineHeight - smaller, parts * 0.3, smaller));
        left += parts * 0.3 + gap;
        place(*ui.lblEnergyWhUnit, box(left, line + lineHeight - smaller, parts * 0.14, smaller),
              whole(smaller * 0.5), Qt::AlignLeft | Qt::AlignVCenter);
        const double meaningTop = line + lineHeight + gap;
        // The meaning takes what is left below the energy line, about 30 % of the lower part less
        // a gap.
        place(*ui.lblMeaning, box(x, meaningTop, energyWidth, y + lower - meaningTop),
              whole(lower * 0.2), Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Without a run these parts are hidden and keep their last geometry.
    if (run) {
        const double x = margin + energyWidth + gap;
        const double runWidth = w - margin - x;
        const double countHeight = std::floor(lower * 0.36);
        // Label, count and seconds label take 20 %, 35 % and 15 % of the run's width; the graph
        // fills the rest below them.
        place(*ui.lblRestMsg, box(x, y, runWidth * 0.2, countHeight), whole(countHeight * 0.5),
              Qt::AlignRight | Qt::AlignVCenter);
        ui.txtCount->setGeometry(box(x + runWidth * 0.2 + gap, y, runWidth * 0.35, countHeight));
        place(*ui.lblSecondMsg, box(x + runWidth * 0.55 + 2 * gap, y, runWidth * 0.15, countHeight),
              whole(countHeight * 0.5), Qt::AlignLeft | Qt::AlignVCenter);
        ui.picRunGraph->setGeometry(box(x, y + countHeight + gap, runWidth, lower - countHeight - gap));
    }
}

} // namespace pelmora
