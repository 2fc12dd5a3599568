#include "measurement/graph.h"

#include "measurement/picture_box.h"
#include "text/number_text.h"

#include <QColor>
#include <QLineEdit>
#include <cmath>
#include <limits>

namespace pelmora {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

QPointF singlePoint(double x, double y)
{
    return {static_cast<double>(toSingle(x)), static_cast<double>(toSingle(y))};
}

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

void Graph::setDefaults(Graph& meter1OverTime, Graph& meter2OverTime, Graph& powerOverTime,
                        Graph& meter2OverMeter1)
{
    meter1OverTime.reset(30, 100);
    meter2OverTime.reset(30, 100);
    powerOverTime.reset(30, 600);
    meter2OverMeter1.reset(100, 10);
}

void Graph::reset(double xMaximum, double yMaximum)
{
    axes_.xZero = 0;
    axes_.yMinimum = 0;
    // The zero box is the origin of both axes.
    zeroBox_->setText(QString::fromStdString(generalText(axes_.xZero)));
    setXMaximum(xMaximum);
    setYMaximum(yMaximum);
    redraw();
}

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

bool Graph::hasScale() const
{
    const double width = axes_.xMaximum - axes_.xZero;
    const double height = axes_.yMaximum - static_cast<double>(axes_.yMinimum);
    return std::isfinite(width) && std::isfinite(height) && width != 0 && height != 0;
}

void Graph::redraw()
{
    GraphAxes& axes = axes_;
    PictureBox& picture = *picture_;
    const double yMinimum = static_cast<double>(axes.yMinimum);

    picture.setScale(axes.xZero, axes.yMaximum, axes.xMaximum, yMinimum);
    picture.setFillStyle(PictureBox::FillStyle::Solid);
    const double radius = std::fabs(axes.xMaximum - axes.xZero) / 200;
    axes.markerRadius =
        kind_ == Kind::Characteristic ? static_cast<double>(toSingle(radius)) : radius;
    picture.clear();
    if (!hasScale())
        return;

    const double middle = (axes.yMaximum + yMinimum) / 2;
    picture.line(singlePoint(axes.xZero, middle), singlePoint(axes.xMaximum, middle), kBlack);
    if (kind_ == Kind::Characteristic) {
        const double centre = (axes.xMaximum + axes.xZero) / 2;
        picture.line(singlePoint(centre, yMinimum), singlePoint(centre, axes.yMaximum), kBlack);
    }
    picture.setPoint(QPointF(0, 0));
}

void Graph::plot(double x, double y)
{
    GraphAxes& axes = axes_;
    axes.pointX = x;
    axes.pointY = toSingle(y);
    if (axes.pointX > axes.xMaximum)
        axes.pointX = axes.xMaximum;
    if (axes.pointX < axes.xZero)
        axes.pointX = axes.xZero;
    if (static_cast<double>(axes.pointY) > axes.yMaximum)
        axes.pointY = toSingle(axes.yMaximum);
    if (axes.pointY < axes.yMinimum)
        axes.pointY = axes.yMinimum;
    if (!hasScale())
        return;

    PictureBox& picture = *picture_;
    picture.setFillColor(kGreen);
    picture.circle(axes.markerRadius, kGreen);
    picture.lineTo(QPointF(axes.pointX, static_cast<double>(axes.pointY)), kGreen);
    picture.setFillColor(kRed);
    picture.circle(axes.markerRadius, kRed);
}

} // namespace pelmora
