// A byte stream split at random into receive events, through the real receive handler with
// its resynchronisation and a decoder.
#pragma once

#include "registered_component.h"

#include <cstdint>
#include <span>

namespace pelmora::fuzz {

class ReceiveHarness
{
public:
    // Clean frames arriving a byte at a time after any stream are shown again from this
    // frame on at the latest: each round of resynchronisation gains one byte of phase.
    static constexpr int kFramesToRealign = 15;

    // The component, one object per frame as the program decodes; or the decoding stages
    // called directly, much faster, for long fuzzing runs (the component has a fuzzer of its
    // own).
    enum class Decoding { Component, Direct };
    explicit ReceiveHarness(Decoding decoding);

    // The stream is read from the front, the split points from the back: each byte taken
    // from the back feeds that many stream bytes as one arrival (0 raises an event other than
    // reception instead). Clean frames a byte at a time follow, to check the realignment.
    void run(std::span<const std::uint8_t> input);

private:
    RegisteredComponent component_;
    Decoding decoding_;
};

} // namespace pelmora::fuzz
