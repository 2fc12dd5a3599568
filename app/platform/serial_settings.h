// The line settings text of the serial control, "2400,N,8,1": baud rate, parity, data bits,
// stop bits.
#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

namespace pelmora {

struct SerialSettings
{
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // Parity is N, E, O, M or S (either case), data bits 5 to 8, stop bits 1, 1.5 or 2;
    // blanks around the fields are allowed. nullopt for anything else.
    static std::optional<SerialSettings> parse(const QString& text);
};

} // namespace pelmora
