/*
 * Draws a run's results and its four graphs on one fixed-size page. That page is rendered either
 * as an image for the clipboard or as a PNG and an A4 landscape PDF written side by side.
 * resultPictureData turns the record into four PictureGraph series, with kGap wherever a meter
 * gave nothing. paintResultPage then draws the results header and each graph in its quarter of the
 * page. The same painting function serves both outputs: an image painter scaled by
 * kResultPictureScale, and a PDF painter mapped to fit its page.
 */
#include "measurement/result_picture.h"

#include "measurement/graph_scale.h"
#include "measurement/run_record.h"
#include "platform/japanese_fonts.h"
#include "text/create_refusal.h"
#include "text/new_files.h"
#include "text/number_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace pelmora {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kOlive(128, 128, 0);
const QColor kFrame(128, 128, 128);

constexpr double kMargin = 20;
constexpr double kHeaderBottom = 100;
// Below the header, the page is a two-by-two grid. Each cell is half the width inside the side
// margins and half the height between the header line and the bottom margin.
constexpr double kCellWidth = (kResultPageWidth - 2 * kMargin) / 2;
constexpr double kCellHeight = (kResultPageHeight - kHeaderBottom - kMargin) / 2;

QString tr(const char* text)
{
    return QCoreApplication::translate("ResultPicture", text);
}

QString number(double value)
{
    return QString::fromStdString(generalText(value));
}

bool hasScale(const PictureGraph& graph)
{
    return hasScale(graph.range().box());
}

QRectF cellRect(int graph)
{
    // Graphs 0 and 1 fill the top row and 2 and 3 the bottom; graph 3 gives column 3 % 2 = 1 and
    // row 3 / 2 = 1.
    return {kMargin + (graph % 2) * kCellWidth, kHeaderBottom + (graph / 2) * kCellHeight,
            kCellWidth, kCellHeight};
}

void drawResults(QPainter& painter, const ResultPictureData& data)
{
    painter.setPen(kBlack);
    painter.setFont(pageFont(24, true));
    painter.drawText(QRectF(kMargin, 14, 400, 34), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("測定結果"));
    painter.setFont(pageFont(14));
    const QString when = data.measuredAt.isValid()
                             ? QStringLiteral("%1/%2/%3 %4")
                                   .arg(data.measuredAt.date().year())
                                   .arg(data.measuredAt.date().month())
                                   .arg(data.measuredAt.date().day())
                                   .arg(data.measuredAt.time().toString(QStringLiteral("HH:mm:ss")))
                             : QString();
    painter.drawText(QRectF(kResultPageWidth / 2, 14, kResultPageWidth / 2 - kMargin, 34),
                     Qt::AlignRight | Qt::AlignVCenter, tr("測定日時: ") + when);

    // The four results in the colours of the result window.
    struct Row
    {
        QString text;
        QColor colour;
    };
    const Row rows[] = {
        {tr("測定時間: ") + data.results.time + tr("秒"), kBlack},
        {tr("平均電力値: ") + data.results.average + QStringLiteral("W"), kBlue},
        {tr("最大瞬間電力値: ") + data.results.powerMax + QStringLiteral("W"), kRed},
        {tr("積算電力値: ") + data.results.energy + QStringLiteral("J"), kOlive},
    };
    painter.setFont(pageFont(16, true));
    const double width = (kResultPageWidth - 2 * kMargin) / 4;
    for (int i = 0; i < 4; ++i) {
        painter.setPen(rows[i].colour);
        painter.drawText(QRectF(kMargin + i * width, 54, width, 30),
                         Qt::AlignLeft | Qt::AlignVCenter, rows[i].text);
    }
    painter.setPen(QPen(kBlack, 2));
    painter.drawLine(QPointF(kMargin, 90), QPointF(kResultPageWidth - kMargin, 90));
}

// Points closer together than this (page units, a quarter of a marker's radius) land on the
// same spot: a line or marker drawn there again adds nothing that can be seen, so long runs stay
// cheap to draw. Markers in a PDF page share coarser spots, which keeps its file small.
constexpr double kSpot = 0.5;
constexpr double kVectorMarkerSpot = 1.0;

// A marker as the screen draws it: a disc with a one-unit outline of the same colour.
void drawDisc(QPainter& painter, QPointF centre, double radius, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius + 0.5, radius + 0.5);
}

// Markers on a picture: one disc drawn once, then copied to every place, which is far quicker
// than drawing thousands of smooth discs and gives the same pixels to within half a pixel.
class DiscStamp
{
public:
    DiscStamp(const QTransform& toDevice, double radius, const QColor& colour) : toDevice_(toDevice)
    {
        // The square root of the determinant is the transform's uniform scale. With a scale of 2,
        // a radius of 3 becomes (3 + 0.5) × 2 = 7 pixels, in a 16-pixel image (ceil(14) + 2)
        // centred at 8.
        const double scale = std::sqrt(std::abs(toDevice.determinant()));
        const double deviceRadius = (radius + 0.5) * scale;
        const int size = static_cast<int>(std::ceil(2 * deviceRadius)) + 2;
        half_ = size / 2.0;
        image_ = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        QPainter disc(&image_);
        disc.setRenderHint(QPainter::Antialiasing);
        disc.setPen(Qt::NoPen);
        disc.setBrush(colour);
        disc.drawEllipse(QPointF(half_, half_), deviceRadius, deviceRadius);
    }

    void stamp(QPainter& painter, QPointF pagePoint) const
    {
        // Positions are rounded to whole device pixels. The caller must have reset the world
        // transform, since page points are mapped here.
        const QPointF at = toDevice_.map(pagePoint) - QPointF(half_, half_);
        painter.drawImage(
            QPoint(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y()))),
            image_);
    }

private:
    QTransform toDevice_;
    QImage image_;
    double half_ = 0;
};

void drawPoints(QPainter& painter, int index, const PictureGraph& graph, const QRectF& area)
{
    if (!hasScale(graph) || graph.points.empty())
        return;
    // A PDF painter keeps vector shapes and gets true discs and one-unit lines; any other painter
    // draws a raster picture and gets the stamp and hairline shortcuts.
    const bool vector = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    painter.save();
    // The clip reaches 4 units past the plot, so discs on its edges are not cut in half.
    painter.setClipRect(area.adjusted(-4, -4, 4, 4));

    // As on the screen: every plot starts from (0, 0), earlier points are green discs joined by
    // green lines, and the newest point is a red disc. A tick without a value breaks the line.
    std::vector<QPolygonF> lines(1);
    lines.back().reserve(static_cast<qsizetype>(graph.points.size()) + 1);
    lines.back() << resultPagePoint(index, graph, QPointF(0, 0));
    // Points share a spot when both coordinates divided by kSpot floor to the same integers: 10.2
    // and 10.4 both give 20, while 10.6 gives 21.
    auto spotOf = [](QPointF p) {
        return QPoint(static_cast<int>(std::floor(p.x() / kSpot)),
                      static_cast<int>(std::floor(p.y() / kSpot)));
    };
    std::optional<QPointF> lastValue;
    std::size_t lastLine = 0;
    qsizetype pointCount = 0;
    for (const QPointF& value : graph.points) {
        // A gap ends the current polyline, but several gaps in a row open only one new, empty
        // line.
        if (isGap(value)) {
            if (!lines.back().isEmpty())
                lines.emplace_back();
            continue;
        }
        const QPointF p = resultPagePoint(index, graph, value);
        QPolygonF& line = lines.back();
        // A point is kept only when its spot differs from the line's last kept point; pointCount
        // counts only the kept points.
        if (line.isEmpty() || spotOf(p) != spotOf(line.back())) {
            line << p;
            ++pointCount;
        }
        lastValue = value;
        lastLine = lines.size() - 1;
    }
    // With nothing but gaps, nothing is plotted, not even the start at (0, 0).
    if (!lastValue) {
        painter.restore();
        return;
    }
    // The last point itself, so the red disc sits exactly where the run ended.
    const QPointF last = resultPagePoint(index, graph, *lastValue);
    // The final value may have been dropped for sharing a spot with the point before it; appending
    // it makes the line end under the red disc.
    if (lines[lastLine].back() != last)
        lines[lastLine] << last;

    // A line one unit wide, as the screen's one pixel. Where the points outnumber the plot's
    // width the lines merge into a band anyway; a picture then draws them one pixel wide, which
    // is many times quicker than a wide smooth line through tens of thousands of points.
    QPen pen(kGreen, 1.0);
    // Width 0 is Qt's cosmetic pen, one device pixel at any scale. It is used only in pictures
    // whose kept points outnumber the plot's width in page units.
    if (!vector && pointCount > area.width())
        pen = QPen(kGreen, 0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& line : lines)
        if (line.size() > 1)
            painter.drawPolyline(line);

    // One green disc per spot; the spots are a grid over the plot area.
    const double radius = area.width() / 200;
    const double spot = vector ? kVectorMarkerSpot : kSpot;
    // A spare column and row on each side, matching the +1 offset below, let points just outside
    // the area still use the grid; points beyond it are drawn without the check.
    const int columns = static_cast<int>(std::ceil(area.width() / spot)) + 3;
    const int rows = static_cast<int>(std::ceil(area.height() / spot)) + 3;
    std::vector<bool> done(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::optional<DiscStamp> stamp;
    if (!vector)
        stamp.emplace(painter.deviceTransform(), radius, kGreen);
    if (stamp) {
        painter.save();
        // The stamp maps page points to device pixels itself, so the painter's transform is set
        // aside while stamping and restored afterwards.
        painter.resetTransform();
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const QPolygonF& line = lines[l];
        for (qsizetype i = 0; i < line.size(); ++i) {
            // The newest point is the red one.
            if (l == lastLine && i + 1 == line.size())
                continue;
            const QPointF p = line[i];
            const int column = static_cast<int>((p.x() - area.left()) / spot) + 1;
            const int row = static_cast<int>((p.y() - area.top()) / spot) + 1;
            if (column >= 0 && row >= 0 && column < columns && row < rows) {
                const std::size_t at =
                    static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column);
                // A spot that already holds a green disc gets no second one; this keeps tens of
                // thousands of points cheap.
                if (done[at])
                    continue;
                done[at] = true;
            }
            if (stamp)
                stamp->stamp(painter, p);
            else
                drawDisc(painter, p, radius, kGreen);
        }
    }
    if (stamp)
        painter.restore();
    // Drawn last, with a true ellipse, so it sits above every green marker.
    drawDisc(painter, last, radius, kRed);
    painter.restore();
}

void drawGraph(QPainter& painter, int index, const PictureGraph& graph)
{
    // Text goes around the plot within the cell: the title across the top, the y caption above the
    // plot, the x caption below it, and the maxima and zero at the plot's corners.
    const QRectF cell = cellRect(index);
    const QRectF area = resultPagePlotArea(index);

    painter.setPen(kBlack);
    painter.setFont(pageFont(15, true));
    painter.drawText(QRectF(cell.left(), cell.top() + 4, cell.width(), 22), Qt::AlignCenter,
                     graph.tabName);
    painter.setFont(pageFont(12));
    painter.drawText(QRectF(cell.left(), area.top() - 20, cell.width(), 16),
                     Qt::AlignLeft | Qt::AlignVCenter, graph.yCaption);
    painter.drawText(QRectF(area.left(), area.bottom() + 18, area.width(), 16), Qt::AlignCenter,
                     graph.xCaption);
    // The maxima and the common zero, where the screen shows them beside the picture.
    const double labelWidth = area.left() - cell.left() - 4;
    painter.drawText(QRectF(cell.left(), area.top() - 8, labelWidth, 16),
                     Qt::AlignRight | Qt::AlignVCenter, number(graph.yMaximum));
    painter.drawText(QRectF(cell.left(), area.bottom() - 8, labelWidth, 16),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(QRectF(area.right() - 100, area.bottom() + 2, 100, 16),
                     Qt::AlignRight | Qt::AlignVCenter, number(graph.xMaximum));

    painter.setPen(QPen(kFrame, 0.8));
    painter.setBrush(Qt::white);
    painter.drawRect(area);
    painter.setBrush(Qt::NoBrush);

    // Middle lines appear only when the axes have a scale. The vertical one is drawn only for
    // graphs marked cross, which here is only the fourth graph.
    if (hasScale(graph)) {
        painter.setPen(QPen(kBlack, 1.0));
        const double middle = area.center().y();
        painter.drawLine(QPointF(area.left(), middle), QPointF(area.right(), middle));
        if (graph.cross) {
            const double centre = area.center().x();
            painter.drawLine(QPointF(centre, area.top()), QPointF(centre, area.bottom()));
        }
    }
    drawPoints(painter, index, graph, area);
}

// A page that fills target, keeping its proportions, centred.
void mapPage(QPainter& painter, const QRectF& target)
{
    // The smaller ratio wins, and the leftover space is split evenly. For example, a target twice
    // the page's width at the same height gives a scale of 1 and equal blank strips on the left
    // and right.
    const double scale =
        std::min(target.width() / kResultPageWidth, target.height() / kResultPageHeight);
    painter.translate(target.left() + (target.width() - scale * kResultPageWidth) / 2,
                      target.top() + (target.height() - scale * kResultPageHeight) / 2);
    painter.scale(scale, scale);
}

} // namespace

QFont pageFont(double pixels, bool bold)
{
    QFont font;
    font.setFamilies(japanesePageFamilies());
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

QRectF resultPagePlotArea(int graph)
{
    const QRectF cell = cellRect(graph);
    // The plot is inset 64 from the cell's left, 24 from its right, 52 from its top and 44 from
    // its bottom, leaving room for captions and labels.
    return {cell.left() + 64, cell.top() + 52, cell.width() - 88, cell.height() - 96};
}

QPointF resultPagePoint(int graph, const PictureGraph& axes, QPointF value)
{
    const AxisRange range = axes.range();
    return mapIntoArea(range.box(), resultPagePlotArea(graph),
                       clampToAxes(range, value.x(), value.y()).point());
}

void paintResultPage(QPainter& painter, const ResultPictureData& data)
{
    // save and restore around the whole page leave the caller's painter state as it was, whether
    // the target is an image or a PDF.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, kResultPageWidth, kResultPageHeight), Qt::white);
    drawResults(painter, data);
    for (int i = 0; i < 4; ++i)
        drawGraph(painter, i, data.graphs[static_cast<std::size_t>(i)]);
    painter.restore();
}

QImage resultPictureImage(const ResultPictureData& data)
{
    return pagePictureImage([&data](QPainter& painter) { paintResultPage(painter, data); });
}

QImage pagePictureImage(const PagePainter& paint)
{
    // The image is kResultPictureScale times the page each way, and the painter is scaled to
    // match, so all drawing stays in page units.
    QImage image(static_cast<int>(kResultPageWidth) * kResultPictureScale,
                 static_cast<int>(kResultPageHeight) * kResultPictureScale, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Twice a screen's 96 dots per inch, so that documents place it at a sensible size.
    image.setDotsPerMeterX(static_cast<int>(std::lround(96.0 * kResultPictureScale / 0.0254)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    QPainter painter(&image);
    painter.scale(kResultPictureScale, kResultPictureScale);
    paint(painter);
    return image;
}

ResultPictureData resultPictureData(const RunRecord& record)
{
    const RunCaptions& meters = record.captions();
    const QString seconds = tr("時間　[s]");
    // Graphs one and two plot a meter against time, graph three power against time, and graph four
    // meter 1 against meter 2, using the meters' axis labels as its captions.
    const PictureGraph texts[] = {
        {meters[0].name, seconds, meters[0].axisLabel, 0, 0, false, {}},
        {meters[1].name, seconds, meters[1].axisLabel, 0, 0, false, {}},
        {tr("電　力"), seconds, tr("電力[W]"), 0, 0, false, {}},
        {tr("電　圧　・　電　流"), meters[0].axisLabel, meters[1].axisLabel, 0, 0, true, {}},
    };
    ResultPictureData data;
    for (const GraphId id : kAllGraphs) {
        PictureGraph& graph = data.graphs[indexOf(id)];
        graph = texts[indexOf(id)];
        graph.xMaximum = record.axes(id).x;
        graph.yMaximum = record.axes(id).y;
        graph.points.reserve(record.samples().size());
    }
    // What each graph was given, tick by tick, as the run plotted it.
    int second = 0;
    for (const RunSample& sample : record.samples()) {
        const RunInput& v = sample.values;
        ++second;
        // A silent meter gives kGap in its own graph and in the two-meter graph, while power
        // always gets a point.
        data.graphs[0].points.push_back(v.meter1 ? QPointF(second, *v.meter1) : kGap);
        data.graphs[1].points.push_back(v.meter2 ? QPointF(second, *v.meter2) : kGap);
        data.graphs[2].points.emplace_back(second, static_cast<double>(v.power));
        data.graphs[3].points.push_back(v.meter1 && v.meter2 ? QPointF(*v.meter1, *v.meter2)
                                                             : kGap);
    }
    data.results = record.results();
    data.measuredAt = record.startedAt();
    return data;
}

PictureFilesResult saveResultPicture(const QString& folder, const QString& stem,
                                     const ResultPictureData& data)
{
    return savePagePicture(folder, stem, tr("測定結果"),
                           [&data](QPainter& painter) { paintResultPage(painter, data); });
}

PictureFilesResult savePagePicture(const QString& folder, const QString& stem,
                                   const QString& title, const PagePainter& paint)
{
    if (folder.isEmpty())
        return {{}, {}, tr("デスクトップのフォルダーが分かりません。")};
    if (!QFileInfo(folder).isDir())
        return {{},
                {},
                tr("保存先のフォルダー「%1」が見つかりません。")
                    .arg(QDir::toNativeSeparators(folder))};

    // Both extensions are requested in one call, and the code below takes index 0 as the PNG and
    // index 1 as the PDF.
    NewFiles created = createNewFiles(folder, stem, {QStringLiteral(".png"), QStringLiteral(".pdf")});
    if (created.status == NewFiles::Status::Exhausted)
        return {{},
                {},
                tr("フォルダー「%1」に使える名前がありません。").arg(QDir::toNativeSeparators(folder))};
    if (created.status == NewFiles::Status::Refused) {
        const CreateRefusal why = whyCreateRefused(created.path);
        return {{},
                {},
                tr("フォルダー「%1」にファイル「%2」を作れません。")
                        .arg(QDir::toNativeSeparators(folder), QFileInfo(created.path).fileName()) +
                    QLatin1Char('\n') + why.explanation()};
    }

    QFile& png = *created.files[0];
    QFile& pdf = *created.files[1];
    PictureFilesResult result{png.fileName(), pdf.fileName(), {}};
    // written collects every step's success. Once it is false, && skips the later PDF steps, so
    // nothing is painted into the PDF.
    bool written = pagePictureImage(paint).save(&png, "PNG");
    {
        // The writer sits in its own block, so it is destroyed before the files are flushed and
        // checked.
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Pelmora"));
        written = written && writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                                              QPageLayout::Landscape, QMarginsF()));
        QPainter painter;
        written = written && painter.begin(&writer);
        if (painter.isActive()) {
            // The writer's width and height are the A4 landscape page in its device units; mapPage
            // centres the fixed page within them.
            mapPage(painter, QRectF(0, 0, writer.width(), writer.height()));
            paint(painter);
            // end() is evaluated before written, so an active painter is always ended.
            written = painter.end() && written;
        }
    }
    written = png.flush() && pdf.flush() && written;
    png.close();
    pdf.close();
    // On any failure, the created files go to removeNewFiles, and the result keeps both names but
    // carries the error.
    if (!written || png.error() != QFileDevice::NoError || pdf.error() != QFileDevice::NoError) {
        removeNewFiles(created);
        result.error =
            tr("フォルダー「%1」に画像を書き込めませんでした。").arg(QDir::toNativeSeparators(folder));
    }
    return result;
}

} // namespace pelmora
