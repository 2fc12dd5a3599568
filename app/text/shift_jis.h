// The code page of the program's files: Shift_JIS as the Japanese system writes it (932).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace pelmora {

// The bytes of text in Shift_JIS; nullopt when a character has no code there (it is never
// replaced by a substitute), with that character written into *unencodable when given.
std::optional<QByteArray> encodeShiftJis(const QString& text, QString* unencodable = nullptr);

// The text of bytes in Shift_JIS, as the program reads its own files: nullopt for a byte that
// starts no character, a character cut short, or bytes that would not be written again as
// they are (the code page has a few characters with two codes).
std::optional<QString> decodeShiftJis(QByteArrayView bytes);

} // namespace pelmora
