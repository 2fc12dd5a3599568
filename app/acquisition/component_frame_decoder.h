// Decodes frames the way the program must: a decoder object created by its registered
// identifier (quorvel/component.h) for every frame, called by name, released again.
#pragma once

#include "acquisition/frame_decoder.h"

namespace pelmora {

class ComponentFrameDecoder : public FrameDecoder
{
public:
    std::optional<QString> decode(const QByteArray& frame, QString& why) override;
};

} // namespace pelmora
