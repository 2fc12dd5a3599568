// Any bytes, any length, any lower bound through ConvertTypeC of the registered component,
// checked against the decoding stages called directly.
#pragma once

#include "quorvel/component.h"
#include "registered_component.h"

#include <cstdint>
#include <span>

namespace pelmora::fuzz {

class ComponentHarness
{
public:
    ComponentHarness();
    ~ComponentHarness();
    ComponentHarness(const ComponentHarness&) = delete;
    ComponentHarness& operator=(const ComponentHarness&) = delete;

    // The first byte picks the lower bound: 0x7F passes no array at all, 0x80 takes the
    // bound from the next four bytes (little-endian), any other value is the bound itself as
    // a signed byte. The remaining bytes are the array's elements.
    void run(std::span<const std::uint8_t> input);

private:
    RegisteredComponent component_;
    // One object for every input: the component keeps nothing between calls, so a long-lived
    // object must answer exactly as a fresh one does.
    IDispatch* object_ = nullptr;
};

} // namespace pelmora::fuzz
