#include "text/shift_jis.h"

#include "text/shift_jis_codec.h"

namespace pelmora {
namespace {

bool encodes(QStringView text, QByteArray* bytes)
{
    // A lone surrogate would be dropped or replaced without a word: refuse it first.
    return text.isValidUtf16() && encodeCodePage932(text, bytes);
}

// The first character (a surrogate pair counts as one) that does not encode.
QString firstUnencodable(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = text.mid(i, length);
        if (!encodes(character, nullptr))
            return character.toString();
        i += length;
    }
    return {};
}

} // namespace

std::optional<QByteArray> encodeShiftJis(const QString& text, QString* unencodable)
{
    QByteArray bytes;
    if (encodes(text, &bytes))
        return bytes;
    if (unencodable)
        *unencodable = firstUnencodable(text);
    return std::nullopt;
}

} // namespace pelmora
