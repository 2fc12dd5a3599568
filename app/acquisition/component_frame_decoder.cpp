#include "component_frame_decoder.h"

#include "com/client.h"

#include <QCoreApplication>
#include <span>

namespace pelmora {
namespace {

// The two errors the decoder raises for a frame it cannot read: subscript out of range and
// overflow, as the automation runtime numbers them.
constexpr HRESULT kSubscriptOutOfRange = static_cast<HRESULT>(0x800A0009u);
constexpr HRESULT kOverflow = static_cast<HRESULT>(0x800A0006u);

} // namespace

std::optional<QString> ComponentFrameDecoder::decode(const QByteArray& frame, QString& why)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const com::CallResult result =
        com::callByName(kProgId, "ConvertTypeC",
                        std::span<const std::uint8_t>(data, static_cast<std::size_t>(frame.size())));
    if (!result.ok()) {
        // Shown to the teacher, so in Japanese; the code tells a technician the rest.
        const QString code = QString::fromStdString(com::hexStatus(result.hr));
        why = result.hr == kSubscriptOutOfRange || result.hr == kOverflow
                  ? QCoreApplication::translate("ComponentFrameDecoder",
                                                "部品がフレームを読み取れませんでした(エラー %1)")
                        .arg(code)
                  : QCoreApplication::translate("ComponentFrameDecoder",
                                                "部品「%1」を呼び出せませんでした(エラー %2)")
                        .arg(QLatin1String(kProgId), code);
        return std::nullopt;
    }
    return QString::fromStdU16String(result.text);
}

} // namespace pelmora
