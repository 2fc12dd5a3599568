/*
 * Encodes the text's UTF-8 bytes in 8-bit mode at level M with libqrencode, version 0 letting the
 * library pick the smallest size. It copies the module bits into a QrCode, and on failure leaves
 * size 0.
 */
#include "class_page/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace pelmora {

QrCode makeQrCode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    QrCode result;
    if (!code)
        return result;
    result.size = code->width;
    result.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
    for (std::size_t i = 0; i < result.dark.size(); ++i)
        result.dark[i] = (code->data[i] & 1) != 0; // the lowest bit: dark
    return result;
}

} // namespace pelmora
