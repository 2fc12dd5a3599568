// A drawing surface with user coordinates and a persistent image, like the picture boxes the
// graphs were designed for: everything drawn stays in the image until the next clear, so the
// picture survives being covered, and a repaint only copies the image.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

namespace pelmora {

class PictureBox : public QWidget
{
    Q_OBJECT

public:
    enum class FillStyle { Transparent, Solid };

    explicit PictureBox(QWidget* parent = nullptr);

    // User coordinates: (x1, y1) is the top-left corner, (x2, y2) the bottom-right one; y2 < y1
    // makes Y grow upwards. The corners map onto the centres of the corner pixels, so points on
    // the edges stay visible. A range of zero width or height, or a non-finite corner, gives no
    // scale: drawing then does nothing until a usable scale is set.
    void setScale(double x1, double y1, double x2, double y2);
    bool hasScale() const { return scaled_; }

    void setFillStyle(FillStyle style) { fillStyle_ = style; }
    void setFillColor(const QColor& color) { fillColor_ = color; }

    // Clears the picture to the background and puts the drawing position at (0, 0).
    void clear();
    // Line from a to b; b becomes the drawing position.
    void line(QPointF a, QPointF b, const QColor& color);
    // Line from the drawing position to b; b becomes the drawing position.
    void lineTo(QPointF b, const QColor& color);
    // Circle around the drawing position, its radius in X units (round on the screen whatever
    // the Y scale); filled with the fill colour when the fill style is solid.
    void circle(double radius, const QColor& color);
    // A single dot in the fore colour; p becomes the drawing position.
    void setPoint(QPointF p);

    QPointF currentPosition() const { return current_; }
    // The persistent picture, at the device pixel ratio of the screen.
    const QImage& image() const;
    // Where a user point lands, in logical pixels (for tests and the owner's labels).
    QPointF toPixels(QPointF user) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The image at the widget's present size: a hidden widget gets no resize event, so every
    // use checks.
    QImage& canvas() const;
    bool drawable(QPointF pixels) const;
    void repaintArea(QRectF pixels);

    mutable QImage image_;
    bool scaled_ = false;
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    FillStyle fillStyle_ = FillStyle::Transparent;
    QColor fillColor_ = Qt::black;
    QPointF current_{0, 0};
};

} // namespace pelmora
