/*
 * Builds the record of one timed run. append() adds a sample per tick while keeping the largest
 * power and the running sum, and finish() turns these into the mean and the four result texts.
 * finishAsKept() instead ends a run read back from a file, with the results it had then. Every
 * sample's texts come from runSample(), so live and stored runs show their numbers alike.
 */
#include "measurement/run_record.h"

#include "text/number_text.h"

#include <cmath>
#include <limits>

namespace pelmora {
namespace {

QString text(double value)
{
    return QString::fromStdString(generalText(value));
}

QString text(const std::optional<double>& value)
{
    // No value gives a null text, which the lists show as an empty place.
    return value ? text(*value) : QString();
}

QString textSingle(float value)
{
    return QString::fromStdString(generalTextSingle(value));
}

AxisMaxima maxima(double x, double y)
{
    return {x, text(x), y, text(y)};
}

} // namespace

RunSample runSample(const RunInput& input)
{
    // The meters' texts are written in double precision, the power's in single.
    return {input, text(input.meter1), text(input.meter2), textSingle(input.power)};
}

// The four maxima follow GraphId's order: meter 1, meter 2 and power over time, then meter 2 over
// meter 1.
RunRecord::RunRecord(QObject* parent)
    : QObject(parent),
      // The graphs' defaults: 30 s of meter readings up to 100, of power up to 600 W, and
      // meter 2 up to 10 against meter 1 up to 100.
      axes_{maxima(30, 100), maxima(30, 100), maxima(30, 600), maxima(100, 10)}
{}

QString RunRecord::timeText() const
{
    // An accepted entry has separators only between digits of its integer part.
    QString shown = enteredTime_;
    // "1,000" becomes "1000".
    shown.remove(QLatin1Char(','));
    return shown;
}

QString RunRecord::remainingText() const
{
    return text(remaining());
}

ColumnHeaders RunRecord::columnHeaders() const
{
    ColumnHeaders headers;
    // The power column keeps its default header.
    headers.meter1 = captions_[0].axisLabel;
    headers.meter2 = captions_[1].axisLabel;
    return headers;
}

void RunRecord::clear()
{
    startedAt_ = {};
    enteredTime_.clear();
    measuringTime_ = 0;
    samples_.clear();
    peakPower_ = 0;
    energySum_ = 0;
    meanPower_ = 0;
    finished_ = false;
    results_ = {};
    emit cleared();
}

void RunRecord::start(const QString& entered, double seconds, const QDateTime& at)
{
    enteredTime_ = entered;
    measuringTime_ = seconds;
    startedAt_ = at;
    emit started();
}

void RunRecord::setCaptions(const RunCaptions& captions)
{
    if (finished_ || captions == captions_)
        return;
    captions_ = captions;
    emit captionsChanged();
}

void RunRecord::setXMaximum(GraphId graph, double value, const QString& shown)
{
    AxisMaxima& axes = axes_[indexOf(graph)];
    axes.x = value;
    axes.xText = shown;
    emit axesChanged(graph);
}

void RunRecord::setXMaximum(GraphId graph, double value)
{
    setXMaximum(graph, value, text(value));
}

void RunRecord::setYMaximum(GraphId graph, double value, const QString& shown)
{
    AxisMaxima& axes = axes_[indexOf(graph)];
    axes.y = value;
    axes.yText = shown;
    emit axesChanged(graph);
}

void RunRecord::setYMaximum(GraphId graph, double value)
{
    setYMaximum(graph, value, text(value));
}

void RunRecord::append(const RunInput& input)
{
    // From 32767 ticks on, further ticks are dropped without a signal.
    if (isFull())
        return;
    samples_.push_back(runSample(input));
    // Only a strictly greater power replaces the largest.
    if (input.power > peakPower_)
        peakPower_ = input.power;
    // A float sum with one tick per second, so watts add up to joules: ticks of 10, 20 and 30 W
    // give 60.
    energySum_ = energySum_ + input.power;
    emit sampleAppended(tickCount() - 1);
}

void RunRecord::finish()
{
    // Continuing that example, 60 over 3 ticks gives a mean of 20.
    meanPower_ = energySum_ / static_cast<float>(tickCount());
    // A run cut short by its count lasted as many seconds as it has samples, not as long as
    // was asked for.
    results_.time = timeIsUp() ? timeText() : text(tickCount());
    results_.average = textSingle(meanPower_);
    results_.powerMax = textSingle(peakPower_);
    results_.energy = textSingle(energySum_);
    finished_ = true;
    emit finished();
}

void RunRecord::finishAsKept(const ResultTexts& results)
{
    // A result text that reads as a number within float range becomes the figure; otherwise the
    // figure from the samples stays.
    const auto figure = [](const QString& result, float otherwise) {
        const std::optional<double> value = strictNumber(result.toStdString());
        return value && std::fabs(*value) <= static_cast<double>(std::numeric_limits<float>::max())
                   ? static_cast<float>(*value)
                   : otherwise;
    };
    meanPower_ = figure(results.average,
                        tickCount() > 0 ? energySum_ / static_cast<float>(tickCount()) : 0.0f);
    peakPower_ = figure(results.powerMax, peakPower_);
    energySum_ = figure(results.energy, energySum_);
    results_ = results;
    finished_ = true;
    emit finished();
}

} // namespace pelmora
