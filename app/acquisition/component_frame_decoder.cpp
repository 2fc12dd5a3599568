#include "acquisition/component_frame_decoder.h"

#include "com/client.h"
#include "quorvel/component.h"

#include <QCoreApplication>
#include <span>

namespace pelmora {
namespace {

// Why a frame was dropped, for the tooltip on the meter's value: in Japanese, with the code
// for whoever looks further.
QString failureText(HRESULT hr)
{
    const QString code = QString::fromStdString(com::hexStatus(hr));
    // The two errors the decoder raises for a frame it cannot read.
    if (hr == quorvel::kSubscriptOutOfRange || hr == quorvel::kOverflow)
        return QCoreApplication::translate("ComponentFrameDecoder",
                                           "部品がフレームを読み取れませんでした(エラー %1)")
            .arg(code);
    const QString progId = QLatin1String(quorvel::kProgId);
    // No registration store at all, or none for the identifier or its class.
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == CO_E_CLASSSTRING ||
        hr == REGDB_E_CLASSNOTREG)
        return QCoreApplication::translate("ComponentFrameDecoder",
                                           "部品「%1」が登録されていません(エラー %2)")
            .arg(progId, code);
    return QCoreApplication::translate("ComponentFrameDecoder",
                                       "部品「%1」を呼び出せませんでした(エラー %2)")
        .arg(progId, code);
}

} // namespace

std::optional<QString> ComponentFrameDecoder::decode(const QByteArray& frame, QString& why)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const com::CallResult result = com::callByName(
        quorvel::kProgId, quorvel::kMethodName,
        std::span<const std::uint8_t>(data, static_cast<std::size_t>(frame.size())));
    if (!result.ok()) {
        why = failureText(result.hr);
        return std::nullopt;
    }
    return QString::fromStdU16String(result.text);
}

} // namespace pelmora
