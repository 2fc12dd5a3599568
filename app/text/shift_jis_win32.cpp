#include "text/shift_jis_codec.h"

#include <windows.h>

namespace pelmora {

// Qt without ICU has no Shift_JIS: the system's own code page 932 does it.
bool encodeCodePage932(QStringView text, QByteArray* bytes)
{
    if (text.isEmpty()) {
        if (bytes)
            bytes->clear();
        return true;
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    // No best fit: a character without a code of its own is refused, never written as a
    // look-alike.
    BOOL substituted = FALSE;
    const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                         nullptr, &substituted);
    if (size <= 0 || substituted)
        return false;
    if (bytes) {
        bytes->resize(size);
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, length, bytes->data(), size, nullptr,
                            nullptr);
    }
    return true;
}

bool decodeCodePage932(QByteArrayView bytes, QString* text)
{
    if (bytes.isEmpty()) {
        text->clear();
        return true;
    }
    const int length = static_cast<int>(bytes.size());
    // A byte that starts no character, or a lead byte without its second, is an error rather
    // than a substitute.
    const int size =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return false;
    QString out(size, Qt::Uninitialized);
    if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), length,
                            reinterpret_cast<wchar_t*>(out.data()), size) != size)
        return false;
    *text = std::move(out);
    return true;
}

} // namespace pelmora
