// The platform's converter to and from code page 932, under encodeShiftJis and decodeShiftJis.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace pelmora {

// true when every character of text (valid UTF-16) has a code in Shift_JIS, nothing
// substituted; the bytes go to *bytes when given.
bool encodeCodePage932(QStringView text, QByteArray* bytes);

// true when bytes are whole characters of code page 932, none invalid or cut short; the text
// goes to *text.
bool decodeCodePage932(QByteArrayView bytes, QString* text);

} // namespace pelmora
