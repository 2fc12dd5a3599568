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

} // namespace pelmora
