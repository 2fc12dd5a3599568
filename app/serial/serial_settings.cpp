/*
 * Reads and writes serial settings as "baud,parity,data,stop" text, e.g. "2400,N,8,1". Both
 * directions share the same tables, so parsed settings are written back with the same letters.
 * parse accepts spaces around fields and a lower-case parity letter; text writes upper case.
 */
#include "serial/serial_settings.h"

#include <QStringList>
#include <array>
#include <cstddef>
#include <utility>

namespace pelmora {
namespace {

using Parity = SerialSettings::Parity;
using StopBits = SerialSettings::StopBits;

// Pairs each written form with its value, for lookups in both directions.
template <class Value, std::size_t N> using Texts = std::array<std::pair<const char*, Value>, N>;

constexpr Texts<Parity, 5> parities{{{"N", Parity::None},
                                     {"E", Parity::Even},
                                     {"O", Parity::Odd},
                                     {"M", Parity::Mark},
                                     {"S", Parity::Space}}};
constexpr Texts<StopBits, 3> stopBitTexts{
    {{"1", StopBits::One}, {"1.5", StopBits::OneAndHalf}, {"2", StopBits::Two}}};

template <class Value, std::size_t N>
std::optional<Value> valueOf(const Texts<Value, N>& texts, const QString& text)
{
    for (const auto& [written, value] : texts)
        if (text == QLatin1String(written))
            return value;
    return std::nullopt;
}

// A value missing from the table gives an empty string.
template <class Value, std::size_t N> QString textOf(const Texts<Value, N>& texts, Value value)
{
    for (const auto& [written, known] : texts)
        if (known == value)
            return QLatin1String(written);
    return {};
}

} // namespace

std::optional<SerialSettings> SerialSettings::parse(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // "9600,N,8" (three fields) or a trailing comma (five) are refused.
    if (fields.size() != 4)
        return std::nullopt;
    SerialSettings s;

    bool ok = false;
    const QString baud = fields[0].trimmed();
    s.baudRate = baud.toInt(&ok);
    // A non-number, overflow, zero or a negative rate fails, and so does a leading '+'.
    if (!ok || s.baudRate <= 0 || baud.startsWith(QLatin1Char('+')))
        return std::nullopt;

    const std::optional<Parity> parity = valueOf(parities, fields[1].trimmed().toUpper());
    if (!parity)
        return std::nullopt;
    s.parity = *parity;

    const QString data = fields[2].trimmed();
    // Exactly one digit from 5 to 8, so "08" or "8.0" fail.
    if (data.size() != 1 || data[0] < QLatin1Char('5') || data[0] > QLatin1Char('8'))
        return std::nullopt;
    s.dataBits = data[0].digitValue();

    // Not upper-cased: stop bits must be "1", "1.5" or "2" exactly. " 2400 , e , 7 , 2 " parses to
    // 2400, Even, 7, Two.
    const std::optional<StopBits> stopBits = valueOf(stopBitTexts, fields[3].trimmed());
    if (!stopBits)
        return std::nullopt;
    s.stopBits = *stopBits;
    return s;
}

QString SerialSettings::text() const
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baudRate)
        .arg(textOf(parities, parity))
        .arg(dataBits)
        .arg(textOf(stopBitTexts, stopBits));
}

} // namespace pelmora
