// libFuzzer entry: the component's ConvertTypeC with any bytes and any lower bound.
#include "component_harness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pelmora::fuzz::ComponentHarness harness;
    harness.run({data, size});
    return 0;
}
