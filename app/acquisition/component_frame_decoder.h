// Decodes frames the way the program must: a decoder object created by its registered
// identifier for every frame, called by name, released again.
#pragma once

#include "acquisition/frame_decoder.h"

namespace pelmora {

class ComponentFrameDecoder : public FrameDecoder
{
public:
    static constexpr const char* kProgId = "Quorvel.FtClass1";

    std::optional<QString> decode(const QByteArray& frame, QString& why) override;
};

} // namespace pelmora
