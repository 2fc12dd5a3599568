// The comparison window's graphs and legend on the screen: each paints the one comparison it was
// given, as the picture and the PDF page do, and nothing else. Screen readers hear what the
// picture shows through its description (the runs and their styles, the fitted numbers).
#pragma once

#include "compare/comparison.h"

#include <QWidget>
#include <memory>

namespace pelmora {

class ComparisonGraphView : public QWidget
{
    Q_OBJECT

public:
    explicit ComparisonGraphView(QWidget* parent = nullptr);

    void setGraph(ComparisonGraph graph) { graph_ = graph; }
    ComparisonGraph graph() const { return graph_; }
    // The comparison to draw; none draws an empty frame.
    void showComparison(std::shared_ptr<const Comparison> comparison);

    QSize sizeHint() const override { return {560, 300}; }
    QSize minimumSizeHint() const override { return {240, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComparisonGraph graph_ = ComparisonGraph::VoltageOverTime;
    std::shared_ptr<const Comparison> comparison_;
};

class ComparisonLegendView : public QWidget
{
    Q_OBJECT

public:
    explicit ComparisonLegendView(QWidget* parent = nullptr);

    void showComparison(std::shared_ptr<const Comparison> comparison);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Comparison> comparison_;
};

// The legend in words, one run a line: its name and how it is drawn (「10Ω（橙・実線・丸）」).
QString comparisonLegendText(const Comparison& comparison);

} // namespace pelmora
