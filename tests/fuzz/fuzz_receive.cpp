// libFuzzer entry: a byte stream in random arrivals through the receive handler.
#include "receive_harness.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The serial control raises its events through Qt's event queue.
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static pelmora::fuzz::ReceiveHarness harness(pelmora::fuzz::ReceiveHarness::Decoding::Direct);
    harness.run({data, size});
    return 0;
}
