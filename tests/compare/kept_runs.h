// Kept runs as the library gives them back, for the comparison's tests.
#pragma once

#include "measurement/iv_points.h"
#include "measurement/run_library.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pelmora::test {

inline MeterCaptions voltsMeter()
{
    return {QStringLiteral("電\u3000圧"), QStringLiteral("電\u3000圧 [V]")};
}

inline MeterCaptions currentMeter(const QString& unit)
{
    return {QStringLiteral("電\u3000流"), QStringLiteral("電\u3000流 [") + unit + QLatin1Char(']')};
}

struct Tick
{
    std::optional<double> meter1;
    std::optional<double> meter2;
};

// A run whose meters are called `captions`, one sample per tick; the power is the voltage times
// the current, in watts, when the meters measured those, as the run computes it.
inline KeptRun keptRun(const QString& condition, const QDateTime& startedAt,
                       const RunCaptions& captions, const std::vector<Tick>& ticks)
{
    KeptRun run;
    run.summary.condition = condition;
    run.summary.startedAt = startedAt;
    run.summary.tickCount = static_cast<int>(ticks.size());
    run.summary.timeText = QString::number(ticks.size());
    run.summary.measuringTime = static_cast<double>(ticks.size());
    run.captions = captions;
    const std::optional<IvMeters> meters = ivMeters(captions);
    for (const Tick& tick : ticks) {
        const double scale = meters ? meters->voltsPerUnit * meters->amperesPerUnit : 0.0;
        const float power = tick.meter1 && tick.meter2
                                ? static_cast<float>(*tick.meter1 * *tick.meter2 * scale)
                                : 0.0f;
        run.samples.push_back(runSample({tick.meter1, tick.meter2, power}));
    }
    return run;
}

// A run of volts on meter 1 and current in `unit` on meter 2, steady at one point.
inline KeptRun steadyRun(const QString& condition, const QDateTime& startedAt, double volts,
                         double current, const QString& unit = QStringLiteral("mA"),
                         int ticks = 5)
{
    return keptRun(condition, startedAt, {voltsMeter(), currentMeter(unit)},
                   std::vector<Tick>(static_cast<std::size_t>(ticks), Tick{volts, current}));
}

inline QDateTime at(int hour, int minute)
{
    return {QDate(2026, 6, 11), QTime(hour, minute)};
}

} // namespace pelmora::test
