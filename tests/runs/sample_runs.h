// Finished runs to keep: a long one whose every value follows from its tick, with a meter
// silent now and then, as the crash test's writer and its reader both make it.
#pragma once

#include "measurement/run_record.h"

#include <QDateTime>
#include <optional>

namespace pelmora::test {

inline RunInput sampleInput(int tick)
{
    // Meter 1 is silent every seventh tick, meter 2 every eleventh.
    const std::optional<double> volts =
        tick % 7 == 0 ? std::nullopt : std::optional<double>(12 + tick * 0.001);
    const std::optional<double> amperes =
        tick % 11 == 0 ? std::nullopt : std::optional<double>(0.1 + (tick % 100) * 0.01);
    const float watts = volts && amperes ? static_cast<float>(*volts * *amperes) : 0.0f;
    return {volts, amperes, watts};
}

inline void recordSampleRun(RunRecord& record, int ticks, const QDateTime& at)
{
    record.clear();
    record.setCaptions({MeterCaptions{QStringLiteral("電\u3000圧"), QStringLiteral("電\u3000圧 [V]")},
                        MeterCaptions{QStringLiteral("電\u3000流"), QStringLiteral("電\u3000流 [mA]")}});
    record.start(QString::number(ticks), ticks, at);
    for (int tick = 1; tick <= ticks; ++tick)
        record.append(sampleInput(tick));
    record.finish();
}

} // namespace pelmora::test
