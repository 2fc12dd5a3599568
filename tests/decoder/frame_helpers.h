// Small helpers shared by the decoder tests.
#pragma once

#include "quorvel/decode.h"
#include "quorvel/frame_builder.h"

#include <stdexcept>
#include <vector>

namespace quorvel::test {

inline Decoded decodeBytes(const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound = 0)
{
    return decodeFrame({bytes.data(), bytes.size(), lowerBound});
}

inline Decoded decodeFrame14(const DisplayFrame& f)
{
    return decodeFrame({f.data(), f.size(), 0});
}

inline std::vector<std::uint8_t> toVector(const DisplayFrame& f)
{
    return {f.begin(), f.end()};
}

// A frame showing `display` (e.g. "-1.234") with the given annunciators lit.
inline DisplayFrame frameOf(std::string_view display, std::initializer_list<Annunciator> lit)
{
    FrameBuilder b;
    if (!b.display(display))
        throw std::invalid_argument("bad display text in test");
    for (Annunciator a : lit)
        b.on(a);
    return b.frame();
}

} // namespace quorvel::test
