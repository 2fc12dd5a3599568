// One live graph: its picture box, its axis record and its three axis boxes. Writing a different
// text into the X-max or Y-max box reloads that axis and redraws the graph; the run plots into it
// one point per tick, drawing only the new segment and two markers.
#pragma once

#include "measurement/graph_axes.h"

#include <QObject>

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
    GraphAxes& axes() { return axes_; }
    const GraphAxes& axes() const { return axes_; }
    PictureBox& picture() const { return *picture_; }
    QLineEdit& zeroBox() const { return *zeroBox_; }
    QLineEdit& xMaximumBox() const { return *xMaximumBox_; }
    QLineEdit& yMaximumBox() const { return *yMaximumBox_; }

    // Whether the axes span an area: a range of zero (a time of 0, a maximum typed as 0 or as
    // text) or a non-finite one gives no scale, and the graph shows nothing until it is mended.
    bool hasScale() const;

private:
    void xMaximumChanged(const QString& text);
    void yMaximumChanged(const QString& text);

    Kind kind_;
    GraphAxes axes_;
    PictureBox* picture_;
    QLineEdit* zeroBox_;
    QLineEdit* xMaximumBox_;
    QLineEdit* yMaximumBox_;
};

// Default axes of the four graphs, each stored and then written into its boxes, whose change
// handling draws the empty graphs.
void SetGraphDefaults(Graph& graph1, Graph& graph2, Graph& powerGraph, Graph& graph3);

// Rescales and clears one graph: middle line (a cross on the characteristic graph) and the dot
// at (0, 0), which becomes the start of the next line.
void RedrawGraph(Graph& graph);

// Plots one point, clamped to the axes: the previous marker turns green, a green line joins it
// to the new point, whose marker is red.
void PlotPoint(Graph& graph, double x, double y);

} // namespace pelmora
