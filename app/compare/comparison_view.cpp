/*
 * Turns a comparison into words and pixels. comparisonLegendText writes one line per legend entry,
 * naming the colour, line and marker for that entry's position. The two widgets each keep a shared
 * comparison: showComparison stores it, rebuilds the accessible description and schedules a
 * repaint. paintEvent then draws from that same stored object, so what a screen reader hears and
 * what is painted agree. With no comparison or no runs, the graph view paints a prompt instead.
 */
#include "compare/comparison_view.h"

#include "compare/comparison_painter.h"

#include <QPainter>

namespace pelmora {

namespace {

// How comparisonStyle draws each position, in words: its colour and its line.
QString colourName(std::size_t position)
{
    // Positions wrap around the eight names, so position 8 is described like position 0, and
    // position 9 like position 1.
    static const char* const names[] = {"橙", "空色", "青緑", "黄", "青", "朱", "赤紫", "黒"};
    return QString::fromUtf8(names[position % std::size(names)]);
}

QString lineName(std::size_t position)
{
    static const char* const names[] = {"実線",     "破線",         "点線",
                                        "一点鎖線", "二点鎖線",     "長い破線",
                                        "長い一点鎖線", "細かい点線"};
    return QString::fromUtf8(names[position % std::size(names)]);
}

QString markerName(MarkerShape marker)
{
    // No default case, so a value outside these eight falls through to the empty string below.
    switch (marker) {
    case MarkerShape::Circle:
        return QStringLiteral("丸");
    case MarkerShape::Square:
        return QStringLiteral("四角");
    case MarkerShape::TriangleUp:
        return QStringLiteral("上向き三角");
    case MarkerShape::Diamond:
        return QStringLiteral("ひし形");
    case MarkerShape::TriangleDown:
        return QStringLiteral("下向き三角");
    case MarkerShape::Cross:
        return QStringLiteral("バツ");
    case MarkerShape::Plus:
        return QStringLiteral("十字");
    case MarkerShape::Star:
        return QStringLiteral("星");
    }
    return {};
}

} // namespace

QString comparisonLegendText(const Comparison& comparison)
{
    QStringList lines;
    // The loop walks the legend, not the runs. The same index picks both the style and the names,
    // so the legend's order decides how each entry is described.
    for (qsizetype i = 0; i < comparison.legend.size(); ++i) {
        const RunStyle style = comparisonStyle(static_cast<std::size_t>(i));
        // Each line is the entry's name, then its colour, line and marker names inside full-width
        // parentheses.
        lines << QStringLiteral("%1（%2・%3・%4）")
                     .arg(comparison.legend[i], colourName(static_cast<std::size_t>(i)),
                          lineName(static_cast<std::size_t>(i)), markerName(style.marker));
    }
    // An empty legend gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

ComparisonGraphView::ComparisonGraphView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle white before drawing, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ComparisonGraphView::showComparison(std::shared_ptr<const Comparison> comparison)
{
    comparison_ = std::move(comparison);
    QString description;
    // graph_ is read here rather than when painting. setGraph therefore has to come before
    // showComparison for the description to match the graph shown.
    if (comparison_ && !comparison_->runs.empty()) {
        description = comparisonLegendText(*comparison_);
        if (graph_ == ComparisonGraph::VoltageOverCurrent && comparison_->fitTexts)
            description += QLatin1Char('\n') + comparison_->fitTexts->emf + QLatin1Char('\n') +
                           comparison_->fitTexts->internalResistance + QLatin1Char('\n') +
                           comparison_->fitTexts->rSquared;
        if (graph_ == ComparisonGraph::Summary && comparison_->summary.largest)
            description += QLatin1Char('\n') +
                           tr("いちばん大きいのは %1").arg(comparison_->summary.largestText);
    } else {
        description = tr("くらべる測定が選ばれていません");
    }
    setAccessibleDescription(description);
    update();
}

void ComparisonGraphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Same test as in showComparison, so the prompt appears exactly when the description says
    // nothing is chosen.
    if (!comparison_ || comparison_->runs.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, tr("くらべる測定を一覧でチェックしてください"));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    paintComparisonGraph(painter, QRectF(rect()), *comparison_, graph_);
}

ComparisonLegendView::ComparisonLegendView(QWidget* parent) : QWidget(parent)
{
}

void ComparisonLegendView::showComparison(std::shared_ptr<const Comparison> comparison)
{
    comparison_ = std::move(comparison);
    setAccessibleDescription(comparison_ ? comparisonLegendText(*comparison_) : QString());
    // sizeHint depends on the legend's row count, so the layout must ask for it again.
    updateGeometry();
    update();
}

QSize ComparisonLegendView::sizeHint() const
{
    const int rows = comparison_ ? static_cast<int>(comparison_->legend.size()) : 0;
    // For example, three rows with a font height of 14 give (3+1)·18 = 72, which is above the 60
    // floor. With no comparison the height is max(60, 18) = 60.
    return {170, std::max(60, (rows + 1) * (fontMetrics().height() + 4))};
}

void ComparisonLegendView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!comparison_ || comparison_->runs.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    paintComparisonLegend(painter, QRectF(rect()), *comparison_);
}

} // namespace pelmora
