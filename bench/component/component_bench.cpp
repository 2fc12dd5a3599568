// ns per DisplayFrame through the component as the program uses it (create by identifier,
// call by name, release), on the frames that bench_decoder decodes directly.
#include "com/client.h"
#include "com/creation.h"
#include "com/self_registration.h"
#include "frame_mix.h"
#include "quorvel/component.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A registration store of the benchmark's own, with the component from the build tree.
class BenchRegistry
{
public:
    BenchRegistry()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelmora-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        const std::string path = folder_ + "/registry";
        ::setenv("PELMORA_REGISTRY", path.c_str(), 1);
        const auto r = pelmora::com::callSelfRegistration(QUORVEL_LIBRARY_PATH, false);
        if (!r.status.ok())
            throw std::runtime_error("registration failed: " + r.status.description);
    }
    ~BenchRegistry()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchRegistry(const BenchRegistry&) = delete;
    BenchRegistry& operator=(const BenchRegistry&) = delete;

private:
    std::string folder_;
};

BenchRegistry& registry()
{
    static BenchRegistry r;
    return r;
}

// The whole per-frame path of the program's receive handler.
void BM_ComponentPerFrame(benchmark::State& state)
{
    registry();
    const auto frames = pelmora::bench::realisticMix();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& f = frames[i];
        i = (i + 1) % frames.size();
        auto r = pelmora::com::callByName(quorvel::kProgId, quorvel::kMethodName, f);
        if (!r.ok())
            state.SkipWithError(r.description.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComponentPerFrame);

// Its first half alone: resolve the identifier, create the object, release it.
void BM_CreateAndRelease(benchmark::State& state)
{
    registry();
    for (auto _ : state) {
        IDispatch* object = nullptr;
        const auto s = pelmora::com::createObject(quorvel::kProgId, &object);
        if (!s.ok())
            state.SkipWithError(s.description.c_str());
        else
            object->Release();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateAndRelease);

} // namespace

BENCHMARK_MAIN();
