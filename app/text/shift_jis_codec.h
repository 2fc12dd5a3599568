// The platform's converter to code page 932, under encodeShiftJis.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace pelmora {

// true when every character of text (valid UTF-16) has a code in Shift_JIS, nothing
// substituted; the bytes go to *bytes when given.
bool encodeCodePage932(QStringView text, QByteArray* bytes);

} // namespace pelmora
