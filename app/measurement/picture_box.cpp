/*
 * Draws lines, circles and dots given in user coordinates into an image the widget keeps, so a
 * repaint only copies that image to the screen. setScale fixes the mapping, which toPixels applies
 * through mapIntoArea. Each drawing call maps its points, drops any that drawable rejects, paints
 * into canvas() and asks for a repaint of the touched rectangle only. canvas() rebuilds the image
 * whenever the widget's size or pixel ratio has changed, so every use of the image goes through
 * it. The drawing position current_ is shared by line, lineTo, circle and setPoint.
 */
#include "measurement/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace pelmora {
namespace {

// Beyond this a pixel coordinate is nothing the raster engine should be asked to draw.
constexpr double kFarOff = 1e6;

QPen linePen(const QColor& color)
{
    // One logical pixel wide: crisp at any device pixel ratio.
    QPen pen(color, 1);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers its whole region with the canvas, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& PictureBox::image() const
{
    return canvas();
}

void PictureBox::setScale(const AxisBox& box)
{
    box_ = box;
    scaled_ = pelmora::hasScale(box);
}

QPointF PictureBox::toPixels(QPointF user) const
{
    if (!scaled_)
        return {qQNaN(), qQNaN()};
    // Subtracting 1 maps the box corners onto the centres of the corner pixels: a widget 200
    // pixels wide spans 0 to 199.
    return mapIntoArea(box_, QRectF(0, 0, width() - 1, height() - 1), user);
}

bool PictureBox::drawable(QPointF pixels) const
{
    // False when there is no scale, for the NaN that toPixels returns without one, and for a
    // coordinate beyond kFarOff, such as a point far outside a tight scale.
    return scaled_ && std::isfinite(pixels.x()) && std::isfinite(pixels.y()) &&
           std::fabs(pixels.x()) < kFarOff && std::fabs(pixels.y()) < kFarOff;
}

void PictureBox::clear()
{
    canvas().fill(Qt::white);
    current_ = QPointF(0, 0);
    update();
}

void PictureBox::line(QPointF a, QPointF b, const QColor& color)
{
    // The position moves to b even when the line is not drawn, so a following lineTo starts from
    // b.
    current_ = b;
    const QPointF pa = toPixels(a);
    const QPointF pb = toPixels(b);
    if (!drawable(pa) || !drawable(pb))
        return;
    QPainter painter(&canvas());
    painter.setPen(linePen(color));
    painter.drawLine(pa, pb);
    repaintArea(QRectF(pa, pb).normalized());
}

void PictureBox::lineTo(QPointF b, const QColor& color)
{
    line(current_, b, color);
}

void PictureBox::circle(double radius, const QColor& color)
{
    const QPointF centre = toPixels(current_);
    if (!drawable(centre))
        return;
    // The radius uses the X scale alone. With a box from 0 to 10 across a widget 101 pixels wide,
    // radius 2 gives 2·100/10 = 20 pixels; fabs keeps it positive when right < left.
    const double r = std::fabs(radius * (width() - 1) / (box_.right - box_.left));
    if (!std::isfinite(r) || r >= kFarOff)
        return;
    QPainter painter(&canvas());
    painter.setPen(linePen(color));
    painter.setBrush(fillStyle_ == FillStyle::Solid ? QBrush(fillColor_) : QBrush(Qt::NoBrush));
    painter.drawEllipse(centre, r, r);
    repaintArea(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
}

void PictureBox::setPoint(QPointF p)
{
    current_ = p;
    const QPointF pixel = toPixels(p);
    if (!drawable(pixel))
        return;
    QPainter painter(&canvas());
    // A set point takes the fore colour, which the program leaves at black.
    painter.setPen(linePen(Qt::black));
    painter.drawPoint(pixel);
    repaintArea(QRectF(pixel, pixel));
}

void PictureBox::repaintArea(QRectF pixels)
{
    // The margin keeps the pen's square caps, and the rounding of the rectangle, inside the
    // repainted area.
    update(pixels.toAlignedRect().adjusted(-2, -2, 2, 2));
}

QImage& PictureBox::canvas() const
{
    const qreal ratio = devicePixelRatioF();
    // At least 1×1, so a widget of zero size still yields an image that is not null. At ratio 2, a
    // 300×200 widget gets a 600×400 image.
    const QSize wanted = (size() * ratio).expandedTo(QSize(1, 1));
    if (image_.size() == wanted && image_.devicePixelRatio() == ratio)
        return image_;
    QImage fresh(wanted, QImage::Format_RGB32);
    fresh.fill(Qt::white);
    if (!image_.isNull()) {
        // Keep what was drawn, stretched, until the owner redraws at the new size.
        QPainter painter(&fresh);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), fresh.size()), image_,
                          QRect(QPoint(0, 0), image_.size()));
    }
    // With the ratio set, the image's logical size equals the widget's, so paintEvent draws it one
    // to one at (0, 0).
    fresh.setDevicePixelRatio(ratio);
    image_ = std::move(fresh);
    return image_;
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPointF(0, 0), canvas());
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image is resized now, so a later draw already finds it at the new size.
    canvas();
}

void PictureBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The screen, and with it the pixel ratio, is known for sure only once shown.
    canvas();
}

} // namespace pelmora
