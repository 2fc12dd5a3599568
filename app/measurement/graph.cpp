/*
 * Draws one live graph on its picture box from the axes it keeps. setXMaximum and setYMaximum only
 * store a value and its text and put the text in the axis box; nothing is drawn until redraw
 * rescales and clears the picture, draws the middle line (and the characteristic's cross) and puts
 * the pen at (0, 0). Each later plot clamps its point into the axes, records it and draws from the
 * pen to it. The broken_ flag links breakLine and plot: redraw and each plot clear it, and only
 * the first point after a break skips the joining line.
 */
#include "measurement/graph.h"

#include "measurement/picture_box.h"
#include "text/number_text.h"

#include <QColor>
#include <QLineEdit>
#include <cmath>
#include <limits>
#include <utility>

namespace pelmora {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// Both coordinates go through toSingle, so a line ends where the single-precision values lie; a
// value beyond float's range becomes an infinity.
QPointF singlePoint(double x, double y)
{
    return {static_cast<double>(toSingle(x)), static_cast<double>(toSingle(y))};
}

// The general number text that the one-argument setters show in an axis box.
QString text(double value)
{
    return QString::fromStdString(generalText(value));
}

} // namespace

Graph::Graph(Kind kind, PictureBox& picture, QLineEdit& zeroBox, QLineEdit& xMaximumBox,
             QLineEdit& yMaximumBox, QObject* parent)
    : QObject(parent), kind_(kind), picture_(&picture), zeroBox_(&zeroBox),
      xMaximumBox_(&xMaximumBox), yMaximumBox_(&yMaximumBox)
{}

// The value and the shown text are kept apart, so xMaximumText() returns exactly what the box
// shows, even when that text would not read back as the value.
void Graph::setXMaximum(double value, const QString& shown)
{
    axes_.xMaximum = value;
    xMaximumText_ = shown;
    xMaximumBox_->setText(shown);
}

void Graph::setXMaximum(double value)
{
    setXMaximum(value, text(value));
}

void Graph::setYMaximum(double value, const QString& shown)
{
    axes_.yMaximum = value;
    yMaximumText_ = shown;
    yMaximumBox_->setText(shown);
}

void Graph::setYMaximum(double value)
{
    setYMaximum(value, text(value));
}

// The box runs from xZero to xMaximum and from yMaximum down to yMinimum; with xZero 0 and
// xMaximum 0 the width is 0, so there is no scale.
bool Graph::hasScale() const
{
    return pelmora::hasScale(axes_.range().box());
}

void Graph::redraw()
{
    GraphAxes& axes = axes_;
    PictureBox& picture = *picture_;
    const double yMinimum = static_cast<double>(axes.yMinimum);

    // The zero box is the origin of both axes.
    zeroBox_->setText(text(axes.xZero));
    picture.setScale(axes.range().box());
    picture.setFillStyle(PictureBox::FillStyle::Solid);
    // The marker radius is a two-hundredth of the X span: for xZero 0 and xMaximum 60 it is 0.3 X
    // units. fabs keeps it positive on a reversed axis.
    const double radius = std::fabs(axes.xMaximum - axes.xZero) / 200;
    axes.markerRadius =
        kind_ == Kind::Characteristic ? static_cast<double>(toSingle(radius)) : radius;
    // Clearing and resetting broken_ come before the scale check, so a graph without a scale is
    // still left blank, with its radius set.
    picture.clear();
    broken_ = false;
    if (!hasScale())
        return;

    // The horizontal line lies halfway up: yMinimum -5 and yMaximum 5 put it at 0.
    const double middle = (axes.yMaximum + yMinimum) / 2;
    picture.line(singlePoint(axes.xZero, middle), singlePoint(axes.xMaximum, middle), kBlack);
    if (kind_ == Kind::Characteristic) {
        const double centre = (axes.xMaximum + axes.xZero) / 2;
        picture.line(singlePoint(centre, yMinimum), singlePoint(centre, axes.yMaximum), kBlack);
    }
    // The pen stays at (0, 0), so the first plot after a redraw draws its segment from the origin.
    picture.setPoint(QPointF(0, 0));
}

void Graph::plot(double x, double y)
{
    GraphAxes& axes = axes_;
    // The clamped point is stored even without a scale, so axes() still reports the last value
    // that was plotted.
    const ClampedPoint clamped = clampToAxes(axes.range(), x, y);
    axes.pointX = clamped.x;
    axes.pointY = clamped.y;
    if (!hasScale())
        return;

    PictureBox& picture = *picture_;
    picture.setFillColor(kGreen);
    // Drawn before the pen moves, this green circle recolours the previous point's red marker.
    picture.circle(axes.markerRadius, kGreen);
    const QPointF point(axes.pointX, static_cast<double>(axes.pointY));
    // std::exchange both reads broken_ and clears it, so only the first point after a break starts
    // a new line.
    if (std::exchange(broken_, false))
        picture.setPoint(point);
    else
        picture.lineTo(point, kGreen);
    // The red marker is drawn after lineTo, so it marks the new point.
    picture.setFillColor(kRed);
    picture.circle(axes.markerRadius, kRed);
}

} // namespace pelmora
