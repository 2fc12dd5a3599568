#include "big_view/big_value_box.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>

namespace pelmora {
namespace {

// The size at which a face is measured before it is scaled to the box.
constexpr double kMeasuredAt = 200;
// The share of the box's height the digits take, the rest being room above and below.
constexpr double kDigitShare = 0.82;
// Narrowing goes in steps of 1/kSqueezeSteps.
constexpr int kSqueezeSteps = 10;

double advanceOf(const QFontMetricsF& metrics, const QString& text)
{
    double width = 0;
    for (const QChar c : text)
        width += metrics.horizontalAdvance(c);
    return width;
}

} // namespace

BigValueBox::BigValueBox(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Nothing to select or type: the mouse is the window's.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The box paints all of itself: nothing under it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        refit();
        // A screen reader hears the new value; the text box itself tells its text changed.
        // Without one listening, nothing is asked of the accessibility layer.
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent changed(this, text);
            QAccessible::updateAccessibility(&changed);
        }
    });
}

QSize BigValueBox::sizeHint() const
{
    return {240, 80};
}

QSize BigValueBox::minimumSizeHint() const
{
    return {24, 12};
}

void BigValueBox::forget()
{
    fitted_ = false;
    faces_.clear();
    glyphs_.clear();
}

void BigValueBox::resizeEvent(QResizeEvent* event)
{
    refit();
    QLineEdit::resizeEvent(event);
}

void BigValueBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        forget();
    QLineEdit::changeEvent(event);
}

const BigValueBox::Face& BigValueBox::face(int size) const
{
    const auto found = faces_.find(size);
    if (found != faces_.end())
        return found->second;
    // A box needs a few sizes; one that was resized many times does not keep them all.
    if (faces_.size() >= 16)
        faces_.clear();
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    return faces_
        .emplace(size, Face{font, metrics, metrics.tightBoundingRect(QStringLiteral("0123456789"))})
        .first->second;
}

const BigValueBox::Fit& BigValueBox::fit() const
{
    if (fitted_)
        return fit_;
    fitted_ = true;
    const QRectF room = QRectF(rect()).adjusted(height() * 0.06, height() * 0.04,
                                                -height() * 0.06, -height() * 0.04);
    const QString shown = text();
    const Face& measured = face(static_cast<int>(kMeasuredAt));
    // As tall as the box allows.
    const double tallest = kMeasuredAt * height() * kDigitShare / std::max(1.0, measured.digits.height());

    // Then narrowed in steps; then smaller, just enough.
    int size = std::max(1, static_cast<int>(std::floor(tallest)));
    for (int tries = 0;; ++tries) {
        const Face& drawn = face(size);
        const double width = advanceOf(drawn.metrics, shown);
        int steps = kSqueezeSteps;
        while (width * steps / kSqueezeSteps > room.width() &&
               steps > qRound(kNarrowest * kSqueezeSteps))
            --steps;
        const double squeeze = double(steps) / kSqueezeSteps;
        if (width * squeeze > room.width() && size > 1) {
            // Straight to the size that fits at the narrowest, then a pixel at a time.
            const int fitting = static_cast<int>(size * room.width() / (width * kNarrowest));
            size = tries == 0 && fitting < size ? std::max(1, fitting) : size - 1;
            continue;
        }
        fit_.font = drawn.font;
        fit_.squeeze = squeeze;
        fit_.width = width * squeeze;
        fit_.left = room.center().x() - fit_.width / 2;
        // The digits centred in the height.
        fit_.baseline = room.center().y() - (drawn.digits.top() + drawn.digits.height() / 2);
        fit_.ascent = drawn.metrics.ascent();
        fit_.descent = drawn.metrics.descent();
        fit_.digitHeight = drawn.digits.height();
        break;
    }
    return fit_;
}

QRectF BigValueBox::textRect() const
{
    if (text().isEmpty())
        return {};
    const Fit& f = fit();
    const QRectF ink = face(f.font.pixelSize()).metrics.tightBoundingRect(text());
    return {f.left + ink.left() * f.squeeze, f.baseline + ink.top(), ink.width() * f.squeeze,
            ink.height()};
}

double BigValueBox::digitHeight() const
{
    return fit().digitHeight;
}

BigValueBox::Glyphs& BigValueBox::glyphsNow() const
{
    // A value's texts have a few lengths, each drawn its own way; more than that are drawn anew.
    constexpr std::size_t kWaysKept = 6;
    const Fit& f = fit();
    const double ratio = devicePixelRatioF();
    if (ratio != glyphRatio_) {
        glyphs_.clear();
        glyphRatio_ = ratio;
    }
    const QPair<int, int> drawnAs(f.font.pixelSize(), qRound(f.squeeze * kSqueezeSteps));
    auto found = std::find_if(glyphs_.begin(), glyphs_.end(),
                              [&](const auto& way) { return way.first == drawnAs; });
    if (found == glyphs_.end()) {
        if (glyphs_.size() >= kWaysKept)
            glyphs_.erase(glyphs_.begin());
        glyphs_.emplace_back(drawnAs, Glyphs());
    } else if (found + 1 != glyphs_.end()) {
        std::rotate(found, found + 1, glyphs_.end());
    }
    return glyphs_.back().second;
}

const BigValueBox::Glyph& BigValueBox::glyph(Glyphs& glyphs, QChar c) const
{
    auto found = glyphs.constFind(c);
    if (found != glyphs.constEnd())
        return *found;
    const Fit& f = fit();
    const double ratio = glyphRatio_;
    const QFontMetricsF& metrics = face(f.font.pixelSize()).metrics;
    // Room around the character's advance for strokes that reach beyond it.
    const double margin = f.font.pixelSize() * 0.25;
    const QSizeF size(metrics.horizontalAdvance(c) * f.squeeze + 2 * margin,
                      f.ascent + f.descent + 2 * margin);
    QImage image((size * ratio).toSize().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(f.font);
    painter.setPen(palette().color(QPalette::Text));
    painter.translate(margin, margin + f.ascent);
    painter.scale(f.squeeze, 1.0);
    painter.drawText(QPointF(0, 0), QString(c));
    painter.end();

    // Only the ink is kept: copying the empty room around it would cost more than the digits.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    Glyph drawn;
    if (right >= 0) {
        drawn.ink = image.copy(left, top, right - left + 1, bottom - top + 1);
        drawn.ink.setDevicePixelRatio(ratio);
        drawn.offset = QPointF(left / ratio - margin, top / ratio - margin - f.ascent);
    }
    return *glyphs.insert(c, drawn);
}

void BigValueBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    // A thin frame: the box stands apart from its caption without colour.
    QPen frame(colours.color(QPalette::Mid));
    frame.setWidthF(std::max(1.0, height() / 60.0));
    painter.setPen(frame);
    const double half = frame.widthF() / 2;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));

    const QString shown = text();
    if (shown.isEmpty())
        return;
    const Fit& f = fit();
    const QFontMetricsF& metrics = face(f.font.pixelSize()).metrics;
    Glyphs& glyphs = glyphsNow();
    double x = f.left;
    for (const QChar c : shown) {
        const Glyph& drawn = glyph(glyphs, c);
        if (!drawn.ink.isNull())
            painter.drawImage(QPointF(x, f.baseline) + drawn.offset, drawn.ink);
        x += metrics.horizontalAdvance(c) * f.squeeze;
    }
}

} // namespace pelmora
