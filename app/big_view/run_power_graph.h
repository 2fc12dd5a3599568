// The big view's small graph of the run in progress: power against time, from 0 to the run's
// length, the power axis fitted to what has been measured (and to 0) on tidy ticks.
#pragma once

#include <QPointF>
#include <QWidget>
#include <vector>

namespace pelmora {

class RunPowerGraph : public QWidget
{
    Q_OBJECT

public:
    explicit RunPowerGraph(QWidget* parent = nullptr);

    // A new run of `seconds`, nothing measured yet.
    void startRun(double seconds);
    void addPoint(double second, double watts);

    const std::vector<QPointF>& points() const { return points_; }
    // The power axis: 0 to a tidy maximum above every point (a tidy minimum below 0 for a
    // negative power).
    double powerMaximum() const;
    double powerMinimum() const;

    QSize sizeHint() const override { return {320, 160}; }
    QSize minimumSizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double seconds_ = 1;
    std::vector<QPointF> points_;
    double highest_ = 0;
    double lowest_ = 0;
};

// The smallest of 1, 2, 5 times a power of ten that is at least `value` (> 0).
double tidyAbove(double value);

} // namespace pelmora
