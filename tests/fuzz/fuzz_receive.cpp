// libFuzzer entry: a byte stream in random arrivals through the receive handler.
#include "receive_harness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pelmora::fuzz::ReceiveHarness harness(pelmora::fuzz::ReceiveHarness::Decoding::Direct);
    harness.run({data, size});
    return 0;
}
