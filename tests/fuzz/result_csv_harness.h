// Any bytes as a result file: the reader never fails but with an error that names a line of
// the file, and a file it takes is, byte for byte, the file the program writes of the run it
// gave.
#pragma once

#include <cstdint>
#include <span>

namespace pelmora::fuzz {

class ResultCsvHarness
{
public:
    // The whole input is the file. Its name is one of the program's, Sample_<stamp>.csv, with
    // the stamp's time of day made from the input's length, so that the name is read too.
    void run(std::span<const std::uint8_t> input);
};

} // namespace pelmora::fuzz
