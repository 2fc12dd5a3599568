#include "text/shift_jis_codec.h"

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

} // namespace pelmora
