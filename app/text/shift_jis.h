// The code page of the program's files: Shift_JIS as the Japanese system writes it (932).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelmora {

// The bytes of text in Shift_JIS; nullopt when a character has no code there (it is never
// replaced by a substitute), with that character written into *unencodable when given.
std::optional<QByteArray> encodeShiftJis(const QString& text, QString* unencodable = nullptr);

} // namespace pelmora
