// The line settings text of the serial control, "2400,N,8,1": baud rate, parity, data bits,
// stop bits. Plain values, so that every platform's port can be set from them.
#pragma once

#include <optional>

class QString;

namespace pelmora {

struct SerialSettings
{
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    int baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8; // 5 to 8
    StopBits stopBits = StopBits::One;

    // Parity is N, E, O, M or S (either case), data bits 5 to 8, stop bits 1, 1.5 or 2;
    // blanks around the fields are allowed. nullopt for anything else.
    static std::optional<SerialSettings> parse(const QString& text);
};

} // namespace pelmora
