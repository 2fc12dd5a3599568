// The frames the decoding benchmarks run on: every function the meter shows, each with the
// displays it really shows (point in each place, a sign, zero, the over-range display).
#pragma once

#include "quorvel/frame_builder.h"

#include <vector>

namespace pelmora::bench {

inline std::vector<quorvel::DisplayFrame> realisticMix()
{
    using A = quorvel::Annunciator;
    const std::vector<std::vector<A>> functions = {
        {A::Volt},           {A::Volt, A::Milli},   {A::Volt, A::AC},      {A::Volt, A::Diode},
        {A::Ohm},            {A::Ohm, A::Kilo},     {A::Ohm, A::Mega},     {A::Ohm, A::Buzzer},
        {A::Farad, A::Nano}, {A::Farad, A::Micro},  {A::Hertz},            {A::Hertz, A::Kilo},
        {A::Percent},        {A::Ampere},           {A::Ampere, A::Milli}, {A::Ampere, A::Micro},
        {A::Ampere, A::AC}};
    const char* displays[] = {" 1234", "-1.234", " 12.34", "-123.4", " 0.000", " 4.0L0", " 40L0"};
    std::vector<quorvel::DisplayFrame> frames;
    for (const auto& f : functions) {
        for (const char* d : displays) {
            quorvel::FrameBuilder b;
            b.display(d);
            for (A a : f)
                b.on(a);
            frames.push_back(b.frame());
        }
    }
    return frames;
}

} // namespace pelmora::bench
