// The points of a run's voltage–current characteristic in volts and amperes, whichever meter
// measured which and in whatever unit: the captions tell. The meters' names are the ones the
// power step looks for (電　圧, 電　流), the unit is the axis label's, in brackets.
#pragma once

#include "measurement/iv_fit.h"
#include "measurement/run_record.h"

#include <optional>
#include <span>
#include <vector>

namespace pelmora {

enum class MeterQuantity { Voltage, Current };

struct MeterScale
{
    MeterQuantity quantity = MeterQuantity::Voltage;
    double toBaseUnit = 1; // a value times this is in volts or amperes
};

// What a meter's captions say it measured: 電　圧 in V, 電　流 in A, mA or μA.
// nullopt for any other quantity or unit ("No Data", 抵　抗 [Ω]).
std::optional<MeterScale> meterScale(const MeterCaptions& captions);

// Which meter (0 or 1) gave the voltage and which the current, and their scales.
struct IvMeters
{
    int voltageMeter = 0;
    int currentMeter = 1;
    double voltsPerUnit = 1;
    double amperesPerUnit = 1;
};

// nullopt unless one meter measured voltage and the other current.
std::optional<IvMeters> ivMeters(const RunCaptions& captions);

// One point per tick at which both meters had a value; none when the run's meters were not a
// voltage and a current.
std::vector<IvPoint> ivPoints(const RunRecord& record);
// The same from a run's captions and samples, as a kept run holds them.
std::vector<IvPoint> ivPoints(const RunCaptions& captions, std::span<const RunSample> samples);

} // namespace pelmora
