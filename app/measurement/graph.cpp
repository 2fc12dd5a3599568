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

// Single precision; a value beyond its range becomes an infinity instead of undefined behaviour.
float toSingle(double value)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest)
        return std::numeric_limits<float>::infinity();
    if (value < -kLargest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

QPointF singlePoint(double x, double y)
{
    return {static_cast<double>(toSingle(x)), static_cast<double>(toSingle(y))};
}

double readAxis(const QString& text)
{
    return lenientNumber(text.toStdString());
}

void setDefaults(Graph& graph, double xMaximum, double yMaximum)
{
    GraphAxes& axes = graph.axes();
    axes.xZero = 0;
    axes.xMaximum = xMaximum;
    axes.yMinimum = 0;
    axes.yMaximum = yMaximum;
    // The record is complete before the first box is written, so both redraws use the final
    // scale.
    // The zero box is the origin of both axes: it shows xZero, then yMinimum, both 0.
    graph.zeroBox().setText(QString::fromStdString(generalText(axes.xZero)));
    graph.xMaximumBox().setText(QString::fromStdString(generalText(axes.xMaximum)));
    graph.zeroBox().setText(QString::fromStdString(generalTextSingle(axes.yMinimum)));
    graph.yMaximumBox().setText(QString::fromStdString(generalText(axes.yMaximum)));
}

} // namespace

Graph::Graph(Kind kind, PictureBox& picture, QLineEdit& zeroBox, QLineEdit& xMaximumBox,
             QLineEdit& yMaximumBox, QObject* parent)
    : QObject(parent), kind_(kind), picture_(&picture), zeroBox_(&zeroBox),
      xMaximumBox_(&xMaximumBox), yMaximumBox_(&yMaximumBox)
{
    // textChanged comes only when the written text differs, so writing the same text redraws
    // nothing.
    connect(xMaximumBox_, &QLineEdit::textChanged, this, &Graph::xMaximumChanged);
    connect(yMaximumBox_, &QLineEdit::textChanged, this, &Graph::yMaximumChanged);
}

bool Graph::hasScale() const
{
    const double width = axes_.xMaximum - axes_.xZero;
    const double height = axes_.yMaximum - static_cast<double>(axes_.yMinimum);
    return std::isfinite(width) && std::isfinite(height) && width != 0 && height != 0;
}

void Graph::xMaximumChanged(const QString& text)
{
    axes_.xMaximum = readAxis(text);
    RedrawGraph(*this);
}

void Graph::yMaximumChanged(const QString& text)
{
    axes_.yMaximum = readAxis(text);
    RedrawGraph(*this);
}

void SetGraphDefaults(Graph& graph1, Graph& graph2, Graph& powerGraph, Graph& graph3)
{
    setDefaults(graph1, 30, 100);
    setDefaults(graph2, 30, 100);
    setDefaults(powerGraph, 30, 600);
    setDefaults(graph3, 100, 10);
}

void RedrawGraph(Graph& graph)
{
    GraphAxes& axes = graph.axes();
    PictureBox& picture = graph.picture();
    const double yMinimum = static_cast<double>(axes.yMinimum);

    picture.setScale(axes.xZero, axes.yMaximum, axes.xMaximum, yMinimum);
    picture.setFillStyle(PictureBox::FillStyle::Solid);
    const double radius = std::fabs(axes.xMaximum - axes.xZero) / 200;
    axes.markerRadius = graph.kind() == Graph::Kind::Characteristic
                            ? static_cast<double>(toSingle(radius))
                            : radius;
    picture.cls();
    if (!graph.hasScale())
        return;

    const double middle = (axes.yMaximum + yMinimum) / 2;
    picture.line(singlePoint(axes.xZero, middle), singlePoint(axes.xMaximum, middle), kBlack);
    if (graph.kind() == Graph::Kind::Characteristic) {
        const double centre = (axes.xMaximum + axes.xZero) / 2;
        picture.line(singlePoint(centre, yMinimum), singlePoint(centre, axes.yMaximum), kBlack);
    }
    picture.pset(QPointF(0, 0));
}

void PlotPoint(Graph& graph, double x, double y)
{
    GraphAxes& axes = graph.axes();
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
    if (!graph.hasScale())
        return;

    PictureBox& picture = graph.picture();
    picture.setFillColor(kGreen);
    picture.circle(axes.markerRadius, kGreen);
    picture.lineTo(QPointF(axes.pointX, static_cast<double>(axes.pointY)), kGreen);
    picture.setFillColor(kRed);
    picture.circle(axes.markerRadius, kRed);
}

} // namespace pelmora
