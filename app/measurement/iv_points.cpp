/*
 * Works out from a run's captions which meter measured voltage and which measured current, and
 * turns the samples into IvPoint values in volts and amperes. meterScale reads an axis label of
 * the form "name [unit]" and looks the name and unit up in a fixed table. ivMeters accepts only a
 * pair made of one voltage and one current. ivPoints uses the meter indices that ivMeters chose to
 * take each sample's two readings and scale them.
 */
#include "measurement/iv_points.h"

#include <QRegularExpression>

namespace pelmora {

std::optional<MeterScale> meterScale(const MeterCaptions& captions)
{
    // The label must end in a bracketed unit, and the text before " [" must equal the caption's
    // name exactly; otherwise there is no scale.
    static const QRegularExpression labelled(QStringLiteral("^(.+) \\[([^\\]]*)\\]$"));
    const QRegularExpressionMatch match = labelled.match(captions.axisLabel);
    if (!match.hasMatch() || match.captured(1) != captions.name)
        return std::nullopt;
    const QString unit = match.captured(2);
    struct Known
    {
        const char16_t* name;
        const char16_t* unit;
        MeterQuantity quantity;
        double toBaseUnit;
    };
    // The names and units the program's function codes give, with μ the Greek letter.
    static constexpr Known kKnown[] = {
        {u"電\u3000圧", u"V", MeterQuantity::Voltage, 1},
        {u"電\u3000流", u"A", MeterQuantity::Current, 1},
        {u"電\u3000流", u"mA", MeterQuantity::Current, 1e-3},
        {u"電\u3000流", u"\u03BCA", MeterQuantity::Current, 1e-6},
    };
    // A row matches only if both the name and the unit are equal; mA gives 1e-3, so a reading of
    // 250 becomes 0.25 A.
    for (const Known& known : kKnown)
        if (captions.name == QStringView(known.name) && unit == QStringView(known.unit))
            return MeterScale{known.quantity, known.toBaseUnit};
    return std::nullopt;
}

std::optional<IvMeters> ivMeters(const RunCaptions& captions)
{
    const std::optional<MeterScale> first = meterScale(captions[0]);
    const std::optional<MeterScale> second = meterScale(captions[1]);
    // An unrecognised meter, or two meters of the same quantity, gives nullopt.
    if (!first || !second || first->quantity == second->quantity)
        return std::nullopt;
    const bool voltageFirst = first->quantity == MeterQuantity::Voltage;
    const MeterScale& voltage = voltageFirst ? *first : *second;
    const MeterScale& current = voltageFirst ? *second : *first;
    // When the voltage came from the second meter, voltageMeter is 1 and currentMeter is 0.
    return IvMeters{voltageFirst ? 0 : 1, voltageFirst ? 1 : 0, voltage.toBaseUnit,
                    current.toBaseUnit};
}

std::vector<IvPoint> ivPoints(const RunRecord& record)
{
    return ivPoints(record.captions(), record.samples());
}

std::vector<IvPoint> ivPoints(const RunCaptions& captions, std::span<const RunSample> samples)
{
    const std::optional<IvMeters> meters = ivMeters(captions);
    if (!meters)
        return {};
    std::vector<IvPoint> points;
    points.reserve(samples.size());
    for (const RunSample& sample : samples) {
        // The array is indexed by meter number, so voltageMeter and currentMeter pick the right
        // reading.
        const std::optional<double> values[] = {sample.values.meter1, sample.values.meter2};
        const std::optional<double>& volts = values[meters->voltageMeter];
        const std::optional<double>& amperes = values[meters->currentMeter];
        // A tick that lacks either reading gives no point. The order is amperes, then volts, as
        // IvPoint holds them.
        if (volts && amperes)
            points.push_back({*amperes * meters->amperesPerUnit, *volts * meters->voltsPerUnit});
    }
    return points;
}

} // namespace pelmora
