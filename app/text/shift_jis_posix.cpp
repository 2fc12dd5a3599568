/*
 * Implements code page 932 with Qt's QStringEncoder and QStringDecoder under the name "Shift_JIS".
 * Each call builds a stateless converter and fails when Qt has no such codec or reports a
 * conversion error. It hands back output only on success.
 */
#include "text/shift_jis_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace pelmora {

bool encodeCodePage932(QStringView text, QByteArray* bytes)
{
    QStringEncoder encoder("Shift_JIS", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return false;
    QByteArray out = encoder(text);
    if (encoder.hasError())
        return false;
    if (bytes)
        *bytes = std::move(out);
    return true;
}

bool decodeCodePage932(QByteArrayView bytes, QString* text)
{
    QStringDecoder decoder("Shift_JIS", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    QString out = decoder(bytes);
    if (decoder.hasError())
        return false;
    *text = std::move(out);
    return true;
}

} // namespace pelmora
