/*
 * Paints a QrCode centred in the widget's smaller side, every module a whole number of pixels,
 * inside a white quiet zone of four modules. setText re-encodes only when the text changes, and
 * the layout is told that the height equals the width.
 */
#include "class_page/qr_code_view.h"

#include <QPainter>
#include <algorithm>

namespace pelmora {
namespace {

// The light margin a reader needs around the code, in modules.
constexpr int kQuietZone = 4;

} // namespace

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QrCodeView::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // An empty text gives an empty code, which paintEvent draws as nothing.
    code_ = text.isEmpty() ? QrCode{} : makeQrCode(text);
    updateGeometry();
    update();
}

QSize QrCodeView::sizeHint() const
{
    return {360, 360};
}

QSize QrCodeView::minimumSizeHint() const
{
    // Three pixels a module at the least.
    const int side = (std::max(code_.size, 21) + 2 * kQuietZone) * 3;
    // 21 is the side of the smallest QR code, so even with no code the minimum is (21 + 8) × 3 =
    // 87 pixels a side.
    return {side, side};
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int side = std::min(width(), height());
    if (code_.size == 0 || side <= 0)
        return;
    const int modules = code_.size + 2 * kQuietZone;
    // Whole pixels per module: with a 360-pixel side and a 25-module code there are 33 modules, so
    // 10 pixels each. That draws 330 pixels and leaves 15 on each side.
    const int module = std::max(1, side / modules);
    const int drawn = module * modules;
    const QPoint origin((width() - drawn) / 2, (height() - drawn) / 2);
    // The white square covers the quiet zone as well as the code.
    painter.fillRect(QRect(origin, QSize(drawn, drawn)), Qt::white);
    for (int y = 0; y < code_.size; ++y)
        for (int x = 0; x < code_.size; ++x)
            if (code_.isDark(x, y))
                painter.fillRect(origin.x() + (x + kQuietZone) * module,
                                 origin.y() + (y + kQuietZone) * module, module, module, Qt::black);
}

} // namespace pelmora
