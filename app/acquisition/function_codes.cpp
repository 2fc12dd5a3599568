/*
 * Keeps one table of known function codes, from which both the captions and the power factor are
 * looked up, so the two always agree on which codes are known. Lookup is a linear, exact
 * comparison over the six entries.
 */
#include "acquisition/function_codes.h"

#include <array>

namespace pelmora {
namespace {

enum class Quantity { Voltage, Resistance, Capacitance, Current };

struct KnownCode
{
    const char16_t* code;
    Quantity quantity;
    const char16_t* unit;
    double powerFactor;
};

// Codes compared exactly. The decoder gives capacitance in nanofarads, so that is the unit
// shown. Codes outside this table keep the captions and take the power as they are.
constexpr std::array<KnownCode, 6> kKnownCodes{{
    {u"DCV", Quantity::Voltage, u"V", 1},
    {u"OHM", Quantity::Resistance, u"\u03A9", 1},
    {u"CAP", Quantity::Capacitance, u"nF", 1},
    {u"DuA", Quantity::Current, u"\u03BCA", 0.000001},
    {u"DmA", Quantity::Current, u"mA", 0.001},
    {u"DCA", Quantity::Current, u"A", 1},
}};

const KnownCode* find(const QString& code)
{
    // A null result from here makes captionsFor return nullopt and powerFactor return 1.
    for (const KnownCode& known : kKnownCodes)
        if (code == QStringView(known.code))
            return &known;
    return nullptr;
}

QString nameOf(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Voltage:
        return voltageName();
    case Quantity::Resistance:
        return QStringLiteral("抵\u3000抗");
    case Quantity::Capacitance:
        return QStringLiteral("電気容量");
    case Quantity::Current:
        return currentName();
    }
    // Reached only for a value outside the four enumerators; it then gives an empty name.
    return {};
}

} // namespace

QString voltageName()
{
    return QStringLiteral("電\u3000圧");
}

QString currentName()
{
    return QStringLiteral("電\u3000流");
}

std::optional<FunctionCaptions> captionsFor(const QString& code)
{
    const KnownCode* known = find(code);
    if (known == nullptr)
        return std::nullopt;
    const QString name = nameOf(known->quantity);
    const QString unit = QString::fromUtf16(known->unit);
    // For DmA the label is the current name, a space, then [mA].
    return FunctionCaptions{name, unit, name + QStringLiteral(" [") + unit + QLatin1Char(']')};
}

double powerFactor(const QString& code)
{
    const KnownCode* known = find(code);
    // For example, a DuA reading of 250 is multiplied by 0.000001 and counts as 0.00025 amperes.
    return known == nullptr ? 1 : known->powerFactor;
}

} // namespace pelmora
