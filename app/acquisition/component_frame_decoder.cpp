#include "component_frame_decoder.h"

#include "com/client.h"

#include <span>

namespace pelmora {

std::optional<QString> ComponentFrameDecoder::decode(const QByteArray& frame, QString& why)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const com::CallResult result =
        com::callByName(kProgId, "ConvertTypeC",
                        std::span<const std::uint8_t>(data, static_cast<std::size_t>(frame.size())));
    if (!result.ok()) {
        why = QString::fromStdString(result.description);
        return std::nullopt;
    }
    return QString::fromStdU16String(result.text);
}

} // namespace pelmora
