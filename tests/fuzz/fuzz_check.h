// Invariant checks for the fuzz harnesses: a broken one aborts, so that libFuzzer keeps the
// input that broke it (and a replay in the test suites fails loudly).
#pragma once

#include <cstdio>
#include <cstdlib>

namespace pelmora::fuzz {

[[noreturn]] inline void invariantBroken(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

} // namespace pelmora::fuzz

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::pelmora::fuzz::invariantBroken(__FILE__, __LINE__, #condition);                      \
    } while (false)
