#include "serial_settings.h"

#include <QStringList>
#include <array>
#include <utility>

namespace pelmora {
namespace {

using Parity = SerialSettings::Parity;
using StopBits = SerialSettings::StopBits;

constexpr std::array<std::pair<char, Parity>, 5> parities{{{'N', Parity::None},
                                                            {'E', Parity::Even},
                                                            {'O', Parity::Odd},
                                                            {'M', Parity::Mark},
                                                            {'S', Parity::Space}}};
constexpr std::array<std::pair<const char*, StopBits>, 3> stopBitTexts{
    {{"1", StopBits::One}, {"1.5", StopBits::OneAndHalf}, {"2", StopBits::Two}}};

} // namespace

std::optional<SerialSettings> SerialSettings::parse(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return std::nullopt;
    SerialSettings s;

    bool ok = false;
    const QString baud = fields[0].trimmed();
    s.baudRate = baud.toInt(&ok);
    if (!ok || s.baudRate <= 0 || baud.startsWith(QLatin1Char('+')))
        return std::nullopt;

    const QString parity = fields[1].trimmed().toUpper();
    bool parityFound = false;
    for (const auto& [letter, value] : parities)
        if (parity == QLatin1Char(letter)) {
            s.parity = value;
            parityFound = true;
        }
    if (!parityFound)
        return std::nullopt;

    const QString data = fields[2].trimmed();
    if (data.size() != 1 || data[0] < QLatin1Char('5') || data[0] > QLatin1Char('8'))
        return std::nullopt;
    s.dataBits = data[0].digitValue();

    const QString stop = fields[3].trimmed();
    bool stopFound = false;
    for (const auto& [written, value] : stopBitTexts)
        if (stop == QLatin1String(written)) {
            s.stopBits = value;
            stopFound = true;
        }
    if (!stopFound)
        return std::nullopt;
    return s;
}

QString SerialSettings::text() const
{
    QChar parityLetter;
    for (const auto& [letter, value] : parities)
        if (value == parity)
            parityLetter = QLatin1Char(letter);
    QString stop;
    for (const auto& [written, value] : stopBitTexts)
        if (value == stopBits)
            stop = QLatin1String(written);
    return QStringLiteral("%1,%2,%3,%4").arg(baudRate).arg(parityLetter).arg(dataBits).arg(stop);
}

} // namespace pelmora
