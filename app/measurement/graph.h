// One live graph: its picture box, its axis record and its three axis boxes. Its owner (the
// run's graphs, following the run record) sets the axes through setXMaximum/setYMaximum, which
// show the value in the axis box, and then redraws; each tick plots one point, drawing only the
// new segment and two markers.
#pragma once

#include "measurement/graph_axes.h"

#include <QObject>
#include <QString>

class QLineEdit;

namespace pelmora {

class PictureBox;

class Graph : public QObject
{
    Q_OBJECT

public:
    // A time graph has a horizontal middle line; the characteristic graph (meter 2 against
    // meter 1) has a cross and keeps its marker radius in single precision.
    enum class Kind { Time, Characteristic };

    // The picture and the boxes belong to the window and must outlive the graph.
    Graph(Kind kind, PictureBox& picture, QLineEdit& zeroBox, QLineEdit& xMaximumBox,
          QLineEdit& yMaximumBox, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    const GraphAxes& axes() const { return axes_; }
    PictureBox& picture() const { return *picture_; }

    // The right end of the X axis, shown in the X-max box as `shown` (by default its general
    // number text). What is drawn stays until the next redraw.
    void setXMaximum(double value, const QString& shown);
    void setXMaximum(double value);
    // The top of the Y axis, likewise.
    void setYMaximum(double value, const QString& shown);
    void setYMaximum(double value);
    // The texts the X-max and Y-max boxes show.
    const QString& xMaximumText() const { return xMaximumText_; }
    const QString& yMaximumText() const { return yMaximumText_; }

    // Whether the axes span an area: a range of zero (a time of 0, a maximum typed as 0 or as
    // text) or a non-finite one gives no scale, and the graph shows nothing until it is mended.
    bool hasScale() const;

    // Rescales and clears the graph: the common zero in its box, the middle line (a cross on
    // the characteristic graph) and the dot at (0, 0), which becomes the start of the next line.
    void redraw();

    // Plots one point, clamped to the axes: the previous marker turns green, a green line
    // joins it to the new point, whose marker is red.
    void plot(double x, double y);
    // A tick without a value: the next point starts a new line instead of joining the last.
    void breakLine() { broken_ = true; }

private:
    Kind kind_;
    GraphAxes axes_;
    PictureBox* picture_;
    QLineEdit* zeroBox_;
    QLineEdit* xMaximumBox_;
    QLineEdit* yMaximumBox_;
    QString xMaximumText_;
    QString yMaximumText_;
    bool broken_ = false; // a tick without a value since the last point
};


} // namespace pelmora
