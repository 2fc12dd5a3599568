// libFuzzer entry: any bytes as a result file read back for comparing runs.
#include "result_csv_harness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pelmora::fuzz::ResultCsvHarness harness;
    harness.run({data, size});
    return 0;
}
