#include "text/shift_jis.h"

#include "text/shift_jis_codec.h"

#include <algorithm>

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

std::optional<QString> decodeShiftJis(QByteArrayView bytes)
{
    // Printable ASCII other than the two bytes some converters take for yen and overline is
    // the same in every converter: the data lines of a long run go no further.
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        return byte >= 0x20 && byte < 0x7e && byte != 0x5c;
    });
    if (plain)
        return QString::fromLatin1(bytes);
    QString text;
    QByteArray again;
    if (!decodeCodePage932(bytes, &text) || !encodes(text, &again) || again != bytes)
        return std::nullopt;
    return text;
}

} // namespace pelmora
