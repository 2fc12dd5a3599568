// A drawing surface with user coordinates and a persistent image, like the picture boxes the
// graphs were designed for: everything drawn stays in the image until the next clear, so the
// picture survives being covered, and a repaint only copies the image.
#pragma once

#include "measurement/graph_scale.h"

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

    // User coordinates of the top-left and bottom-right corners; bottom < top makes Y grow
    // upwards. The corners map onto the centres of the corner pixels, so points on the edges
    // stay visible. A box without a scale (see hasScale in graph_scale.h) makes drawing do
    // nothing until a usable scale is set.
    void setScale(const AxisBox& box);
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
    AxisBox box_{0, 0, 1, 1};
    FillStyle fillStyle_ = FillStyle::Transparent;
    QColor fillColor_ = Qt::black;
    QPointF current_{0, 0};
};

} // namespace pelmora
