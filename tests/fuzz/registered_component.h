// The component built beside the fuzz harnesses, registered into a store of their own and
// kept loaded for the life of the process.
#pragma once

#include "temporary_registry.h"

namespace pelmora::fuzz {

class RegisteredComponent
{
public:
    RegisteredComponent();
    // The library stays loaded: libFuzzer keeps writing to the coverage counters of every
    // instrumented library it has seen, so one must never be unmapped under it.
    ~RegisteredComponent() = default;
    RegisteredComponent(const RegisteredComponent&) = delete;
    RegisteredComponent& operator=(const RegisteredComponent&) = delete;

private:
    test::TemporaryRegistry registry_;
};

} // namespace pelmora::fuzz
