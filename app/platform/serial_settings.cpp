/*
 * Turns the serial control's settings text, such as "2400,N,8,1", into SerialSettings by splitting
 * on commas and checking each trimmed field in turn, returning nullopt as soon as any field fails.
 */
#include "serial_settings.h"

#include <QString>
#include <QStringList>

namespace pelmora {

std::optional<SerialSettings> SerialSettings::parse(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // Exactly four fields: "9600,N,8" or a trailing comma gives nullopt.
    if (fields.size() != 4)
        return std::nullopt;
    SerialSettings s;

    bool ok = false;
    const QString baud = fields[0].trimmed();
    s.baudRate = baud.toInt(&ok);
    // toInt accepts a leading plus sign, so "+2400" is refused separately; zero and negative rates
    // are refused too.
    if (!ok || s.baudRate <= 0 || baud.startsWith(QLatin1Char('+')))
        return std::nullopt;

    const QString parity = fields[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        s.parity = Parity::None;
    else if (parity == QLatin1String("E"))
        s.parity = Parity::Even;
    else if (parity == QLatin1String("O"))
        s.parity = Parity::Odd;
    else if (parity == QLatin1String("M"))
        s.parity = Parity::Mark;
    else if (parity == QLatin1String("S"))
        s.parity = Parity::Space;
    else
        return std::nullopt;

    const QString data = fields[2].trimmed();
    if (data.size() != 1 || data[0] < QLatin1Char('5') || data[0] > QLatin1Char('8'))
        return std::nullopt;
    // The digit's code minus '0' gives the count, for example '7' gives 7.
    s.dataBits = data[0].unicode() - u'0';

    const QString stop = fields[3].trimmed();
    // Stop bits are compared as exact text, so "1.0" or "2.0" are refused.
    if (stop == QLatin1String("1"))
        s.stopBits = StopBits::One;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = StopBits::OneAndHalf;
    else if (stop == QLatin1String("2"))
        s.stopBits = StopBits::Two;
    else
        return std::nullopt;
    return s;
}

} // namespace pelmora
