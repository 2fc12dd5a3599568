#include "measurement/run_record.h"

#include "text/number_text.h"

namespace pelmora {
namespace {

QString text(double value)
{
    return QString::fromStdString(generalText(value));
}

QString textSingle(float value)
{
    return QString::fromStdString(generalTextSingle(value));
}

} // namespace

RunRecord::RunRecord(QObject* parent) : QObject(parent) {}

QString RunRecord::timeText() const
{
    // An accepted entry has separators only between digits of its integer part.
    QString shown = enteredTime_;
    shown.remove(QLatin1Char(','));
    return shown;
}

void RunRecord::clear()
{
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

void RunRecord::setMeasuringTime(const QString& entered, double seconds)
{
    enteredTime_ = entered;
    measuringTime_ = seconds;
}

void RunRecord::append(const RunInput& input)
{
    if (isFull())
        return;
    samples_.push_back({input, text(input.meter1), text(input.meter2), textSingle(input.power)});
    // Only a strictly greater power replaces the largest.
    if (input.power > peakPower_)
        peakPower_ = input.power;
    energySum_ = energySum_ + input.power;
    emit sampleAppended(tickCount() - 1);
}

void RunRecord::finish()
{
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

} // namespace pelmora
