// What a registration tool does with a component library: load it, call its
// DllRegisterServer or DllUnregisterServer, unload it.
#pragma once

#include "com/hresult.h"

#include <string>
#include <string_view>

namespace pelmora::com {

struct SelfRegistration
{
    enum class Stage { Load, EntryPoint, Call };
    Stage stage = Stage::Call; // where it stopped
    std::string library;       // the absolute path that was loaded
    Status status;
};

// `library` is made absolute against the current folder first, so the loader never searches
// for it. The description of a failed call names the store when that is what failed.
SelfRegistration callSelfRegistration(std::string_view library, bool unregister);

} // namespace pelmora::com
