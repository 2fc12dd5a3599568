// The comparison drawn and written out: any of its graphs in a rectangle (the window's tabs), its
// legend, the whole landscape page with the table of runs (the picture and its A4 PDF, drawn as
// the result picture is), and the table of runs as a CSV file. Everything paints from the one
// Comparison, so the window, the picture and the page never differ.
#pragma once

#include "compare/comparison.h"
#include "measurement/result_picture.h"
#include "measurement/save_folder.h"
#include "text/csv_file.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace pelmora {

// One graph filling `area` (white), in the painter's units: axes with tidy tick labels and
// captions, each run's line in its style, broken at its gaps, with a few markers. The
// voltage–current graph adds the fitted line and its texts; the summary graph marks the
// largest value and writes it. The graph's title is left to the caller (a tab, the page).
void paintComparisonGraph(QPainter& painter, const QRectF& area, const Comparison& comparison,
                          ComparisonGraph graph);

// The runs' names with their lines and markers, in as many columns as `area` holds.
void paintComparisonLegend(QPainter& painter, const QRectF& area, const Comparison& comparison);

// The page, kResultPageWidth × kResultPageHeight units with its top-left corner at the origin:
// the five graphs, the legend, the fitted line's texts and the table of runs.
void paintComparisonPage(QPainter& painter, const Comparison& comparison);

// The page as a picture, kResultPictureScale pixels per page unit.
QImage comparisonPictureImage(const Comparison& comparison);

// "Compare_" and the stamp of the result file's name.
QString comparisonFileStem(const QDateTime& now);

// The page as folder/stem.png and folder/stem.pdf, as saveResultPicture writes its page: never
// over an existing file, and never half a pair.
PictureFilesResult saveComparisonPicture(const QString& folder, const QString& stem,
                                         const Comparison& comparison);

// The table of runs as CSV lines without line ends: the header, then one line per run with its
// condition, start (yyyy/MM/dd HH:mm:ss), measuring time, mean and peak power and energy as
// the library keeps them. A field holding a comma, a quote or a line end is quoted.
QStringList comparisonTableLines(const Comparison& comparison);

// Writes the table into folder as Compare_<stamp>.csv (…_2.csv, … when the name is taken), in
// Shift_JIS with CR LF line ends.
CsvFileResult saveComparisonTable(const QString& folder, const QDateTime& now,
                                  const Comparison& comparison);

// The saves as saveOrChooseElsewhere takes them; the caller adds the failure box's texts.
// `comparison` must outlive the request.
SaveRequest comparisonPictureSaveRequest(const Comparison& comparison, const QDateTime& now);
SaveRequest comparisonTableSaveRequest(const Comparison& comparison, const QDateTime& now);

} // namespace pelmora
