// The line settings of a serial port as the Settings property has them: baud rate, parity, data
// bits and stop bits, written as text in the form "2400,N,8,1".
#pragma once

#include "serial/serial_line.h"

#include <QString>
#include <optional>

namespace pelmora {

struct SerialSettings : LineFraming
{
    // Parity is N, E, O, M or S (either case), data bits 5 to 8, stop bits 1, 1.5 or 2;
    // blanks around the fields are allowed. nullopt for anything else.
    static std::optional<SerialSettings> parse(const QString& text);
    // The settings as text, "2400,N,8,1".
    QString text() const;

    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

} // namespace pelmora
