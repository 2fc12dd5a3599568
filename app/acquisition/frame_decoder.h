// Turns one frame's bytes into its ReadingText. The program's decoder goes through the
// registered component, one object per frame; tests may decode directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelmora {

class FrameDecoder
{
public:
    virtual ~FrameDecoder() = default;

    // The ReadingText, or nullopt when the frame could not be decoded; `why` then says why.
    virtual std::optional<QString> decode(const QByteArray& frame, QString& why) = 0;
};

} // namespace pelmora
