// The fuzz corpus replayed through the fuzz harnesses in every build: the seeds and every
// input a fuzzer once broke an invariant with keep passing.
#include "component_harness.h"
#include "receive_harness.h"
#include "result_csv_harness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace pelmora::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusOf(const char* target)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(PELMORA_FUZZ_CORPUS) / target))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Harness, typename... Args> void replay(const char* target, Args... args)
{
    const std::vector<fs::path> files = corpusOf(target);
    ASSERT_FALSE(files.empty());
    Harness harness(args...);
    for (const fs::path& file : files) {
        // A broken invariant aborts: the last name printed is the input that broke it.
        std::fprintf(stderr, "%s\n", file.filename().c_str());
        harness.run(contents(file));
    }
}

TEST(FuzzCorpus, ComponentInvariantsHoldOnEveryInput)
{
    replay<ComponentHarness>("fuzz_component");
}

TEST(FuzzCorpus, ReceiveInvariantsHoldOnEveryInput)
{
    for (auto decoding : {ReceiveHarness::Decoding::Component, ReceiveHarness::Decoding::Direct})
        replay<ReceiveHarness>("fuzz_receive", decoding);
}

TEST(FuzzCorpus, ResultFileInvariantsHoldOnEveryInput)
{
    replay<ResultCsvHarness>("fuzz_result_csv");
}

} // namespace
} // namespace pelmora::fuzz
