// A run's results as one landscape page for worksheets: the four graphs two by two with their tab
// names, axis captions and maxima, and the results in Japanese. One drawing routine serves the
// picture (PNG, clipboard) and the A4 PDF page, so the two never differ.
#pragma once

#include "measurement/graph_scale.h"
#include "measurement/result_texts.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

class QPainter;

namespace pelmora {

// A tick without a value in a graph's points: the line breaks there.
inline const QPointF kGap{std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::quiet_NaN()};
inline bool isGap(QPointF p)
{
    return std::isnan(p.x());
}

// One graph as the page shows it. Both axes start at 0, as on the screen.
struct PictureGraph
{
    QString tabName;
    QString xCaption;
    QString yCaption;
    double xMaximum = 0;
    double yMaximum = 0;
    bool cross = false;          // meter 2 against meter 1: a cross instead of a middle line
    // The run's values in plot order, before clamping; kGap where a tick had no value.
    std::vector<QPointF> points;

    AxisRange range() const { return {0, xMaximum, 0, yMaximum}; }
};

struct ResultPictureData
{
    std::array<PictureGraph, 4> graphs; // in the order of the tabs
    ResultTexts results;
    QDateTime measuredAt;
};

class RunRecord;

// What the page shows of a run: its captions, axes, samples, results and start, all from the
// record.
ResultPictureData resultPictureData(const RunRecord& record);

// The page in its own units: A4 landscape proportions, 1000 wide.
inline constexpr double kResultPageWidth = 1000;
inline constexpr double kResultPageHeight = 707;
// The picture is drawn at twice the screen's resolution: 2000 × 1414 pixels.
inline constexpr int kResultPictureScale = 2;

// Draws the page with its top-left corner at the origin, in page units; the caller's transform
// maps the page onto the device.
void paintResultPage(QPainter& painter, const ResultPictureData& data);

// The pages' face, `pixels` page units high.
QFont pageFont(double pixels, bool bold = false);

// Where graph i's values land on the page: its plot area, and a value inside it, clamped and
// scaled by the live graphs' rule. Graphs without a usable scale have no points.
QRectF resultPagePlotArea(int graph);
QPointF resultPagePoint(int graph, const PictureGraph& axes, QPointF value);

// The page as a picture, kResultPictureScale pixels per page unit.
QImage resultPictureImage(const ResultPictureData& data);

// Draws a page of kResultPageWidth × kResultPageHeight units with its top-left corner at the
// origin: this run's results, a comparison of runs, ...
using PagePainter = std::function<void(QPainter&)>;

// Any such page as a picture, kResultPictureScale pixels per page unit.
QImage pagePictureImage(const PagePainter& paint);

struct PictureFilesResult
{
    QString pngPath;
    QString pdfPath;
    QString error; // empty on success; otherwise what failed, for the user
    bool ok() const { return error.isEmpty(); }
};

// Writes folder/stem.png and folder/stem.pdf (stem_2, stem_3, ... when either name is taken,
// as the CSV file does); an existing file is never written over, and a pair that failed half
// way is removed.
PictureFilesResult saveResultPicture(const QString& folder, const QString& stem,
                                     const ResultPictureData& data);

// The same for any page; the PDF carries `title`.
PictureFilesResult savePagePicture(const QString& folder, const QString& stem,
                                   const QString& title, const PagePainter& paint);

} // namespace pelmora
